// Where page pixels come from: rows of 8-bit RGB, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rendix {

class PageSource {
public:
    virtual ~PageSource() = default;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resolution stored with the image, 0 when it has none.
    double XDpi() const { return xDpi_; }
    double YDpi() const { return yDpi_; }

    // Fills width * 3 bytes of RGB for row y (0 = top). False when the pixels
    // cannot be read. Safe to call from several threads at once.
    virtual bool ReadRow(int y, std::uint8_t* rgb) const = 0;
    // Fills count rows from row y down, packed (width * 3 bytes each). False
    // when they cannot all be read. Sources that can read a block of rows at
    // once more cheaply than row by row override it.
    virtual bool ReadRows(int y, int count, std::uint8_t* rgb) const;

protected:
    int width_ = 0;
    int height_ = 0;
    double xDpi_ = 0;
    double yDpi_ = 0;
};

// A page held in memory as packed RGB rows.
class MemoryPageSource : public PageSource {
public:
    MemoryPageSource(int width, int height, double xDpi, double yDpi, std::vector<std::uint8_t> rgb);
    bool ReadRow(int y, std::uint8_t* rgb) const override;
    bool ReadRows(int y, int count, std::uint8_t* rgb) const override;
    const std::uint8_t* Pixels() const { return pixels_.data(); }

private:
    std::vector<std::uint8_t> pixels_;
};

// Rows are read and converted in blocks of about this many bytes: few
// reads, while a block fits in the processor's cache and the buffers of
// several page jobs at once stay small beside a page.
inline constexpr std::size_t kRowBlockBytes = 64 * 1024;
inline int RowsPerBlock(std::size_t rowBytes) {
    const std::size_t rows = rowBytes > 0 ? kRowBlockBytes / rowBytes : 1;
    return rows < 1 ? 1 : rows > 4096 ? 4096 : static_cast<int>(rows);
}

// Reads the whole page into memory (used where a step needs all of it).
std::vector<std::uint8_t> ReadAllRows(const PageSource& source);

}  // namespace rendix
