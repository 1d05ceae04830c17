// PCX version 5, run-length encoded: 24-bit colour as three 8-bit planes,
// 256 colours or greys as one 8-bit plane with the palette at the end,
// 16 colours or greys as four 1-bit planes with the palette in the header,
// black and white as one 1-bit plane.
#include <algorithm>
#include <cmath>
#include <vector>

#include "byte_writer.h"
#include "writers.h"

namespace rendix {
namespace {

// Appends one plane's line, runs of up to 63 equal bytes.
void EncodeRuns(const std::uint8_t* data, std::size_t count, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < count) {
        const std::uint8_t value = data[i];
        std::size_t run = 1;
        while (i + run < count && run < 63 && data[i + run] == value) ++run;
        // A count byte is 0xC0 plus the run length, so runs stop at 63; a single byte of 0xC0 or
        // above also gets a count of one, or it would be read as a count. E.g. five 0x00 bytes
        // become C5 00, and one 0xD0 becomes C1 D0.
        if (run > 1 || value >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(value);
        i += run;
    }
}

std::uint16_t Dpi16(double dpi) {
    // Rounds and clamps to 1..65535, so a missing resolution (0) is written as 1 dpi.
    const long d = std::lround(dpi);
    return static_cast<std::uint16_t>(d < 1 ? 1 : d > 65535 ? 65535 : d);
}

}  // namespace

void WritePcx(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out) {
    const int w = page.Width();
    const int h = page.Height();
    if (w > 65535 || h > 65535) Fail(RENDIX_ERROR_OPTIONS, "image too large for PCX");
    const int bits = page.Indexed() ? page.Layout().bits : 24;
    const int planes = bits == 24 ? 3 : bits == 4 ? 4 : 1;
    const int planeBits = bits == 24 || bits == 8 ? 8 : 1;
    std::size_t bytesPerLine = (static_cast<std::size_t>(w) * planeBits + 7) / 8;
    // Lines are padded to an even byte count; e.g. width 13 at 1 bit per plane gives 2 bytes, and
    // width 9 at 8 bits gives 9, padded to 10.
    bytesPerLine += bytesPerLine & 1;

    ByteWriter header;
    header.U8(10);  // manufacturer
    header.U8(5);   // version
    header.U8(1);   // run-length encoding
    header.U8(static_cast<std::uint32_t>(planeBits));
    header.U16(0), header.U16(0), header.U16(static_cast<std::uint32_t>(w - 1)),
        header.U16(static_cast<std::uint32_t>(h - 1));
    header.U16(Dpi16(settings.xDpi)), header.U16(Dpi16(settings.yDpi));
    for (int i = 0; i < 16; ++i) {
        // The header palette holds 16 entries; only pages of 4 bits or fewer fill them, and unused
        // entries stay black.
        const bool used = page.Indexed() && bits <= 4 && static_cast<std::size_t>(i) < page.Palette().size();
        const Rgb c = used ? page.Palette()[static_cast<std::size_t>(i)] : Rgb{};
        header.U8(c.r), header.U8(c.g), header.U8(c.b);
    }
    header.U8(0);
    header.U8(static_cast<std::uint32_t>(planes));
    header.U16(static_cast<std::uint32_t>(bytesPerLine));
    header.U16(page.Layout().grey ? 2 : 1);
    header.U16(0), header.U16(0);
    header.Zeros(54);
    WriteOrFail(out, header);

    RowBlocks rows(page);
    std::vector<std::uint8_t> plane(bytesPerLine);
    std::vector<std::uint8_t> encoded;
    encoded.reserve(bytesPerLine * static_cast<std::size_t>(planes) * 2);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = rows.Row(y);
        encoded.clear();
        for (int p = 0; p < planes; ++p) {
            // Cleared for every plane because 1-bit planes are built by OR-ing bits in, and
            // padding bytes must be zero.
            std::fill(plane.begin(), plane.end(), 0);
            if (bits == 24) {
                for (int x = 0; x < w; ++x) plane[x] = row[static_cast<std::size_t>(x) * 3 + p];
            } else if (bits == 8) {
                std::copy_n(row, page.RowBytes(), plane.begin());
            } else {
                // Bit p of each index goes to plane p, most significant bit first; e.g. index 5 at
                // x 10 sets 0x20 in byte 1 of planes 0 and 2.
                for (int x = 0; x < w; ++x)
                    if ((row[x] >> p) & 1) plane[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            }
            EncodeRuns(plane.data(), plane.size(), encoded);
        }
        WriteOrFail(out, encoded.data(), encoded.size());
    }
    // The 256-colour palette follows the image data after a 0x0C marker byte.
    if (bits == 8) {
        ByteWriter palette;
        palette.U8(0x0C);
        for (const Rgb& c : page.Palette()) palette.U8(c.r), palette.U8(c.g), palette.U8(c.b);
        WriteOrFail(out, palette);
    }
}

}  // namespace rendix
