#include <memory>
#include <vector>

#include <png.h>

#include "writers.h"

namespace rendix {
namespace {

void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct PngWriteDeleter {
    void operator()(png_structp png) const { png_destroy_write_struct(&png, nullptr); }
};
struct PngInfoDeleter {
    png_structp png;
    void operator()(png_infop info) const { png_destroy_info_struct(png, &info); }
};
void OnPngWarning(png_structp, png_const_charp) {}

// Kept apart from WritePng so that nothing with a destructor lives in the
// frame that the library's error exit jumps back to: whatever needs one (the
// palette, the packed row) is made by the caller and lent.
bool Encode(png_structp png, png_infop info, const ConvertedPage& page, const WriteSettings& settings,
            std::FILE* out, RowBlocks& rows, const std::vector<png_color>& palette, std::uint8_t* packed) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, out);
    const PixelLayout& layout = page.Layout();
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    if (page.Indexed()) {
        colourType = layout.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
        bitDepth = layout.bits;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(page.Width()), static_cast<png_uint_32>(page.Height()),
                 bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_pHYs(png, info, static_cast<png_uint_32>(PixelsPerMetre(settings.xDpi)),
                 static_cast<png_uint_32>(PixelsPerMetre(settings.yDpi)), PNG_RESOLUTION_METER);
    // Byte-wise filtering pays off only for 8-bit samples; pages are mostly
    // flat, so one cheap filter compresses about as well as trying all five.
    png_set_filter(png, 0, bitDepth == 8 && colourType != PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_UP : PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < page.Height(); ++y) {
        const std::uint8_t* row = rows.Row(y);
        if (page.Indexed() && layout.bits < 8) {
            PackIndices(row, page.Width(), layout.bits, packed);
            png_write_row(png, packed);
        } else {
            png_write_row(png, row);
        }
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

void WritePng(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out) {
    const std::unique_ptr<png_struct, PngWriteDeleter> png(
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning));
    if (!png) Fail(RENDIX_ERROR_MEMORY, "out of memory");
    // Declared after png, so it goes first.
    const std::unique_ptr<png_info, PngInfoDeleter> info(png_create_info_struct(png.get()), PngInfoDeleter{png.get()});
    if (!info) Fail(RENDIX_ERROR_MEMORY, "out of memory");
    png_set_user_limits(png.get(), 0x7FFFFFFF, 0x7FFFFFFF);
    RowBlocks rows(page);
    std::vector<std::uint8_t> packed(PackedBytes(page.Width(), page.Layout().bits) + 1);
    std::vector<png_color> palette;
    if (page.Indexed() && !page.Layout().grey)
        for (const Rgb& c : page.Palette()) palette.push_back(png_color{c.r, c.g, c.b});
    if (!Encode(png.get(), info.get(), page, settings, out, rows, palette, packed.data()))
        Fail(RENDIX_ERROR_WRITE, "cannot write the PNG file");
    if (std::ferror(out)) Fail(RENDIX_ERROR_WRITE, "cannot write the PNG file");
}

}  // namespace rendix
