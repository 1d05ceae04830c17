#include "page_source.h"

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

bool MemoryPageSource::ReadRow(int y, std::uint8_t* rgb) const {
    if (y < 0 || y >= height_) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    std::memcpy(rgb, pixels_.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    return true;
}

std::vector<std::uint8_t> ReadAllRows(const PageSource& source) {
    const std::size_t rowBytes = static_cast<std::size_t>(source.Width()) * 3;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(source.Height()));
    for (int y = 0; y < source.Height(); ++y)
        if (!source.ReadRow(y, pixels.data() + rowBytes * static_cast<std::size_t>(y)))
            Fail(RENDIX_ERROR_INPUT, "image pixels cannot be read");
    return pixels;
}

}  // namespace rendix
