// Device-independent bitmaps, shared by BMP files and the bitmaps that EMF
// and WMF files carry: an info header with its colour table, then the rows
// bottom-up, each padded to four bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "byte_writer.h"
#include "converted_page.h"
#include "writers.h"

namespace rendix {

// Bits per pixel as the DIB stores them (1, 4, 8 or 24).
inline int DibBits(const ConvertedPage& page) { return page.Indexed() ? page.Layout().bits : 24; }

std::uint64_t DibStride(const ConvertedPage& page);
inline std::uint64_t DibPixelBytes(const ConvertedPage& page) {
    return DibStride(page) * static_cast<std::uint64_t>(page.Height());
}

// BITMAPINFOHEADER (40 bytes) and the colour table (4 bytes per entry).
void AppendDibInfo(const ConvertedPage& page, double xDpi, double yDpi, ByteWriter& out);

// Every row, bottom row first, as the DIB stores them.
void WriteDibRows(const ConvertedPage& page, std::FILE* out);

}  // namespace rendix
