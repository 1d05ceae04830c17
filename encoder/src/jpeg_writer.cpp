#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "writers.h"

namespace rendix {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnJpegMessage(j_common_ptr) {}

std::uint16_t Density(double dpi) {
    const long d = std::lround(dpi);
    return static_cast<std::uint16_t>(d < 1 ? 1 : d > 65535 ? 65535 : d);
}

// Kept apart from WriteJpeg so that nothing with a destructor lives in the
// frame that the library's error exit jumps back to.
bool Compress(jpeg_compress_struct& cinfo, ErrorManager& errors, const ConvertedPage& page,
              const WriteSettings& settings, std::FILE* out, std::uint8_t* block, JSAMPROW* rows) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(page.Width());
    cinfo.image_height = static_cast<JDIMENSION>(page.Height());
    const bool grey = page.Indexed();
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    // At high quality keep full colour resolution, so coloured text and
    // rules keep sharp edges; below that, halve it as usual.
    if (!grey && settings.quality >= 90) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    cinfo.density_unit = 1;  // dots per inch
    cinfo.X_density = Density(settings.xDpi);
    cinfo.Y_density = Density(settings.yDpi);
    cinfo.write_JFIF_header = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // Rows go to the compressor a block at a time.
    const int perBlock = RowsPerBlock(page.RowBytes());
    for (int y = 0; y < page.Height(); y += perBlock) {
        const int count = std::min(perBlock, page.Height() - y);
        page.Rows(y, count, block);
        for (int i = 0; i < count; ++i) rows[i] = block + page.RowBytes() * static_cast<std::size_t>(i);
        for (JDIMENSION done = 0; done < static_cast<JDIMENSION>(count);) {
            const JDIMENSION written = jpeg_write_scanlines(&cinfo, rows + done, static_cast<JDIMENSION>(count) - done);
            if (written == 0) return false;
            done += written;
        }
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

void WriteJpeg(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out) {
    // JPEG holds 8-bit grey or 24-bit colour only; the job converts to those.
    if (page.Indexed() && !(page.Layout().grey && page.Layout().bits == 8))
        Fail(RENDIX_ERROR_INTERNAL, "JPEG takes 8-bit grey or 24-bit colour");
    if (page.Width() > JPEG_MAX_DIMENSION || page.Height() > JPEG_MAX_DIMENSION)
        Fail(RENDIX_ERROR_OPTIONS, "image too large for JPEG");
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.output_message = OnJpegMessage;
    const int perBlock = std::min(RowsPerBlock(page.RowBytes()), page.Height());
    std::vector<std::uint8_t> block(page.RowBytes() * static_cast<std::size_t>(perBlock));
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(perBlock));
    // jpeg_destroy_compress also takes the struct before jpeg_create_compress.
    const std::unique_ptr<jpeg_compress_struct, decltype(&jpeg_destroy_compress)> destroy(&cinfo,
                                                                                          jpeg_destroy_compress);
    if (!Compress(cinfo, errors, page, settings, out, block.data(), rows.data()))
        Fail(RENDIX_ERROR_WRITE, "cannot write the JPEG file");
    if (std::ferror(out)) Fail(RENDIX_ERROR_WRITE, "cannot write the JPEG file");
}

}  // namespace rendix
