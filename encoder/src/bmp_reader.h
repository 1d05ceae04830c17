// Reader for the page images the interpreter writes: uncompressed 24-bit BMP
// files, bottom-up or top-down, rows padded to four bytes. Everything else,
// and any file whose pixel rows do not all lie inside it, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "page_source.h"

namespace rendix {

// Largest width or height accepted from a BMP file.
inline constexpr int kMaxBmpSide = 1 << 20;

struct BmpLayout {
    int width = 0;
    int height = 0;           // always positive
    bool topDown = false;     // rows stored top row first
    std::uint64_t dataOffset = 0;
    std::uint64_t stride = 0; // bytes per stored row, padding included
    double xDpi = 0;          // 0 when the file states none
    double yDpi = 0;
};

// Bytes of the file's start that ParseBmpHeader needs at most.
inline constexpr std::size_t kBmpHeaderBytes = 14 + 124;

// Reads the file and info headers from the first headSize bytes of a file of
// fileSize bytes. False for anything but a valid 24-bit uncompressed BMP.
bool ParseBmpHeader(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize, BmpLayout* layout);

// Random access to the bytes of a BMP file: ReadAt(offset, buffer, count)
// reads exactly count bytes or returns false. Must be thread-safe.
using ByteReader = std::function<bool(std::uint64_t, void*, std::size_t)>;

// Copies 3-byte pixels swapping their first and third bytes: the blue, green,
// red order of BMP files to red, green, blue, and back.
void SwapRedAndBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels);

// A page backed by BMP bytes; rows are read on demand, never held whole.
class BmpPageSource : public PageSource {
public:
    // Null when the bytes are not an acceptable BMP image.
    static std::unique_ptr<BmpPageSource> Open(ByteReader reader, std::uint64_t size);
    // Null when the file cannot be opened or is not an acceptable BMP image.
    static std::unique_ptr<BmpPageSource> OpenFile(const std::string& path);

    bool ReadRow(int y, std::uint8_t* rgb) const override;
    // One read for the whole block of rows (they lie side by side in the file).
    bool ReadRows(int y, int count, std::uint8_t* rgb) const override;

private:
    BmpPageSource(ByteReader reader, const BmpLayout& layout);
    ByteReader reader_;
    BmpLayout layout_;
    std::shared_ptr<void> keepAlive_;
};

}  // namespace rendix
