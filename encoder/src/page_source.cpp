/*
 * Supplies page rows as packed 8-bit RGB. The base ReadRows reads row by row through ReadRow,
 * while MemoryPageSource copies straight from its vector, and its ReadRow goes through its own
 * block read. ReadAllRows gathers a whole page in blocks of RowsPerBlock rows and fails with an
 * input error when a block cannot be read.
 */
#include "page_source.h"

#include <algorithm>
#include <cstring>

#include "status.h"

namespace rendix {

MemoryPageSource::MemoryPageSource(int width, int height, double xDpi, double yDpi, std::vector<std::uint8_t> rgb)
    : pixels_(std::move(rgb)) {
    width_ = width;
    height_ = height;
    xDpi_ = xDpi;
    yDpi_ = yDpi;
}

bool PageSource::ReadRows(int y, int count, std::uint8_t* rgb) const {
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    for (int i = 0; i < count; ++i)
        if (!ReadRow(y + i, rgb + rowBytes * static_cast<std::size_t>(i))) return false;
    return true;
}

bool MemoryPageSource::ReadRow(int y, std::uint8_t* rgb) const { return ReadRows(y, 1, rgb); }

bool MemoryPageSource::ReadRows(int y, int count, std::uint8_t* rgb) const {
    // Written as y > height_ - count so that y and count are never added; e.g. height 10, y 8,
    // count 3 fails because 8 > 7.
    if (y < 0 || count < 0 || y > height_ - count) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    std::memcpy(rgb, pixels_.data() + rowBytes * static_cast<std::size_t>(y), rowBytes * static_cast<std::size_t>(count));
    return true;
}

std::vector<std::uint8_t> ReadAllRows(const PageSource& source) {
    const std::size_t rowBytes = static_cast<std::size_t>(source.Width()) * 3;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(source.Height()));
    const int block = RowsPerBlock(rowBytes);
    for (int y = 0; y < source.Height(); y += block) {
        const int count = std::min(block, source.Height() - y);
        if (!source.ReadRows(y, count, pixels.data() + rowBytes * static_cast<std::size_t>(y)))
            Fail(RENDIX_ERROR_INPUT, "image pixels cannot be read");
    }
    return pixels;
}

}  // namespace rendix
