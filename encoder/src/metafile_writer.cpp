// EMF and WMF files holding the page as one stretched bitmap. The picture's
// frame states the page's printed size, so a program that places the
// metafile shows it at its true size.
#include <algorithm>
#include <cmath>

#include "dib.h"
#include "writers.h"

namespace rendix {
namespace {

constexpr std::uint32_t kSrcCopy = 0x00CC0020;

std::int32_t Hundredths(int pixels, double dpi) {
    return static_cast<std::int32_t>(std::lround(pixels * 2540.0 / dpi));
}

}  // namespace

void WriteEmf(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out) {
    const int w = page.Width();
    const int h = page.Height();
    ByteWriter bmi;
    AppendDibInfo(page, settings.xDpi, settings.yDpi, bmi);
    const std::uint64_t bitsSize = DibPixelBytes(page);
    constexpr std::uint32_t kHeaderSize = 108;
    constexpr std::uint32_t kStretchFixed = 80;
    constexpr std::uint32_t kEofSize = 20;
    const std::uint64_t stretchSize = kStretchFixed + bmi.Size() + bitsSize;
    const std::uint64_t total = kHeaderSize + stretchSize + kEofSize;
    if (total > 0x7FFFFFFFu) Fail(RENDIX_ERROR_OPTIONS, "image too large for EMF");

    const std::int32_t frameW = std::max(1, Hundredths(w, settings.xDpi));
    const std::int32_t frameH = std::max(1, Hundredths(h, settings.yDpi));
    ByteWriter header;
    header.U32(1);  // EMR_HEADER
    header.U32(kHeaderSize);
    header.S32(0), header.S32(0), header.S32(w - 1), header.S32(h - 1);             // bounds, pixels
    header.S32(0), header.S32(0), header.S32(frameW - 1), header.S32(frameH - 1);   // frame, 0.01 mm
    header.U32(0x464D4520);  // " EMF"
    header.U32(0x00010000);
    header.U32(static_cast<std::uint32_t>(total));
    header.U32(3);  // records
    header.U16(1);  // handles (the reserved one)
    header.U16(0);
    header.U32(0), header.U32(0);  // no description
    header.U32(0);                 // no palette entries
    // The reference device is the page itself: its pixels and its size.
    header.S32(w), header.S32(h);
    header.S32(std::max(1, (frameW + 50) / 100)), header.S32(std::max(1, (frameH + 50) / 100));
    header.U32(0), header.U32(0), header.U32(0);   // no pixel format, no OpenGL
    header.U32(static_cast<std::uint32_t>(frameW) * 10), header.U32(static_cast<std::uint32_t>(frameH) * 10);

    ByteWriter stretch;
    stretch.U32(0x51);  // EMR_STRETCHDIBITS
    stretch.U32(static_cast<std::uint32_t>(stretchSize));
    stretch.S32(0), stretch.S32(0), stretch.S32(w - 1), stretch.S32(h - 1);
    stretch.S32(0), stretch.S32(0);          // destination
    stretch.S32(0), stretch.S32(0), stretch.S32(w), stretch.S32(h);  // source rectangle
    stretch.U32(kStretchFixed);
    stretch.U32(static_cast<std::uint32_t>(bmi.Size()));
    stretch.U32(static_cast<std::uint32_t>(kStretchFixed + bmi.Size()));
    stretch.U32(static_cast<std::uint32_t>(bitsSize));
    stretch.U32(0);  // DIB_RGB_COLORS
    stretch.U32(kSrcCopy);
    stretch.S32(w), stretch.S32(h);  // destination size

    ByteWriter eof;
    eof.U32(0x0E);  // EMR_EOF
    eof.U32(kEofSize);
    eof.U32(0);
    eof.U32(16);
    eof.U32(kEofSize);

    WriteOrFail(out, header);
    WriteOrFail(out, stretch);
    WriteOrFail(out, bmi);
    WriteDibRows(page, out);
    WriteOrFail(out, eof);
}

void WriteWmf(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out) {
    const int w = page.Width();
    const int h = page.Height();
    // Logical units per inch: the finer of the two resolutions, so that the
    // bounding box in those units gives both printed dimensions; coarser units
    // when the box would not fit its 16-bit coordinates (a long page, or very
    // unequal resolutions).
    if (w > 32767 || h > 32767) Fail(RENDIX_ERROR_OPTIONS, "image too large for WMF");
    const double inch = std::min({std::round(std::max(settings.xDpi, settings.yDpi)),
                                  std::floor(32767.0 * settings.xDpi / w), std::floor(32767.0 * settings.yDpi / h),
                                  65535.0});
    if (!(inch >= 1)) Fail(RENDIX_ERROR_OPTIONS, "image too large for WMF");
    const long boxW = std::lround(w * inch / settings.xDpi);
    const long boxH = std::lround(h * inch / settings.yDpi);

    ByteWriter bmi;
    AppendDibInfo(page, settings.xDpi, settings.yDpi, bmi);
    const std::uint64_t bitsSize = DibPixelBytes(page);
    const std::uint64_t stretchWords = (28 + bmi.Size() + bitsSize) / 2;
    const std::uint64_t totalWords = 9 + 5 + 5 + stretchWords + 3;
    if (totalWords > 0x7FFFFFFFu) Fail(RENDIX_ERROR_OPTIONS, "image too large for WMF");

    ByteWriter placeable;
    placeable.U32(0x9AC6CDD7);
    placeable.U16(0);
    placeable.S16(0), placeable.S16(0), placeable.S16(static_cast<std::int32_t>(boxW)),
        placeable.S16(static_cast<std::int32_t>(boxH));
    placeable.U16(static_cast<std::uint32_t>(inch));
    placeable.U32(0);
    std::uint32_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2) checksum ^= placeable.Data()[i] | (placeable.Data()[i + 1] << 8);
    placeable.U16(checksum);

    ByteWriter records;
    records.U16(1);       // memory metafile
    records.U16(9);       // header words
    records.U16(0x0300);  // version
    records.U32(static_cast<std::uint32_t>(totalWords));
    records.U16(0);       // objects
    records.U32(static_cast<std::uint32_t>(stretchWords));
    records.U16(0);
    records.U32(5), records.U16(0x020B), records.S16(0), records.S16(0);  // SETWINDOWORG y, x
    records.U32(5), records.U16(0x020C), records.S16(static_cast<std::int32_t>(boxH)),
        records.S16(static_cast<std::int32_t>(boxW));  // SETWINDOWEXT y, x
    records.U32(static_cast<std::uint32_t>(stretchWords));
    records.U16(0x0F43);  // STRETCHDIB
    records.U32(kSrcCopy);
    records.U16(0);  // DIB_RGB_COLORS
    records.S16(h), records.S16(w), records.S16(0), records.S16(0);  // source height, width, y, x
    records.S16(static_cast<std::int32_t>(boxH)), records.S16(static_cast<std::int32_t>(boxW));
    records.S16(0), records.S16(0);  // destination y, x

    ByteWriter eof;
    eof.U32(3);
    eof.U16(0);

    WriteOrFail(out, placeable);
    WriteOrFail(out, records);
    WriteOrFail(out, bmi);
    WriteDibRows(page, out);
    WriteOrFail(out, eof);
}

}  // namespace rendix
