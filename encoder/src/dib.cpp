/*
 * Builds the shared bitmap pieces from a converted page. The 40-byte info header and colour table
 * go to a ByteWriter, and the pixel rows stream straight to a FILE. DibBits and DibStride feed
 * both halves, so the image size in the header matches the bytes WriteDibRows writes.
 */
#include "dib.h"

#include "bmp_reader.h"

#include <cmath>
#include <vector>

namespace rendix {

std::int32_t PixelsPerMetre(double dpi) {
    // Converts dots per inch to pixels per metre, e.g. 96 dpi gives 96 / 0.0254 = 3779.5, rounded
    // to 3780.
    const double ppm = std::lround(dpi / 0.0254);
    // A non-positive result or one beyond the signed 32-bit range is written as 0.
    return ppm > 0 && ppm < 2147483647.0 ? static_cast<std::int32_t>(ppm) : 0;
}

std::uint64_t DibStride(const ConvertedPage& page) {
    // Rows are padded to whole 32-bit words, e.g. width 10 at 4 bits is 40 bits, (40 + 31) / 32 =
    // 2 words, so 8 bytes.
    return (static_cast<std::uint64_t>(page.Width()) * DibBits(page) + 31) / 32 * 4;
}

void AppendDibInfo(const ConvertedPage& page, double xDpi, double yDpi, ByteWriter& out) {
    const std::size_t colours = page.Indexed() ? page.Palette().size() : 0;
    out.U32(40);
    out.S32(page.Width());
    out.S32(page.Height());  // positive: bottom-up
    out.U16(1);
    out.U16(static_cast<std::uint32_t>(DibBits(page)));
    out.U32(0);  // BI_RGB
    const std::uint64_t imageSize = DibPixelBytes(page);
    // The field is 32-bit, so a larger image writes 0 here.
    out.U32(imageSize <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(imageSize) : 0);
    out.S32(PixelsPerMetre(xDpi));
    out.S32(PixelsPerMetre(yDpi));
    out.U32(static_cast<std::uint32_t>(colours));
    out.U32(0);
    for (std::size_t i = 0; i < colours; ++i) {
        const Rgb& c = page.Palette()[i];
        out.U8(c.b);
        out.U8(c.g);
        out.U8(c.r);
        out.U8(0);
    }
}

void WriteDibRows(const ConvertedPage& page, std::FILE* out) {
    RowBlocks rows(page);
    // The zero-filled buffer is reused for every row.
    std::vector<std::uint8_t> stored(DibStride(page), 0);
    const int bits = DibBits(page);
    // Last row first, matching the positive height in the header.
    for (int y = page.Height() - 1; y >= 0; --y) {
        const std::uint8_t* row = rows.Row(y);
        if (bits == 24) {
            SwapRedAndBlue(row, stored.data(), static_cast<std::size_t>(page.Width()));
        } else {
            PackIndices(row, page.Width(), bits, stored.data());
        }
        WriteOrFail(out, stored.data(), stored.size());
    }
}

}  // namespace rendix
