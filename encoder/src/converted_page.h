// A page turned into the pixels an output file stores: 24-bit RGB, or indices
// of 1, 4 or 8 bits into a palette of exactly 2^bits entries. For grey output
// the palette is an even ramp from black to white, so an index is also the
// grey level (1 bit: 0 black, 1 white).
//
// Depth reduction:
// - grey levels come from the luma of each pixel (ITU-R BT.601 weights);
// - 256 greys need no dithering; 16 greys and black/white use ordered
//   (8x8 Bayer) dithering: each pixel is decided alone, so solid black and
//   white, and so text and rules, come out exact and sharp-edged, while grey
//   and colour fills become an even screen like a printer's;
// - 256 and 16 colours are quantised with libimagequant and dithered by it
//   (error diffusion); a page with no more colours than the palette holds is
//   stored exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "page_source.h"

namespace rendix {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct PixelLayout {
    int bits = 24;      // 1, 4, 8 or 24
    bool grey = false;  // with 1, 4 or 8 bits: grey ramp palette
    bool operator==(const PixelLayout&) const = default;
};

class ConvertedPage {
public:
    virtual ~ConvertedPage() = default;

    // Converts source to layout; may fail with EncodeError (input, memory).
    static std::unique_ptr<ConvertedPage> Create(const PageSource& source, PixelLayout layout);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const PixelLayout& Layout() const { return layout_; }
    bool Indexed() const { return layout_.bits <= 8; }
    const std::vector<Rgb>& Palette() const { return palette_; }

    // Bytes Row fills: width * 3 for RGB, width (one index per byte) otherwise.
    std::size_t RowBytes() const {
        return static_cast<std::size_t>(width_) * (Indexed() ? 1 : 3);
    }

    // Row y (0 = top), in any order; throws EncodeError when the source fails.
    virtual void Row(int y, std::uint8_t* out) const = 0;
    // count rows from row y down, packed (RowBytes() each): one read of the
    // source for the whole block where it can.
    virtual void Rows(int y, int count, std::uint8_t* out) const;
    // Pages that hold rows they will not read again may hand a block of them
    // over without copying: swaps count rows from row y into block and
    // returns true, or returns false (the caller then uses Rows).
    virtual bool HandOverRows(int y, int count, std::vector<std::uint8_t>& block) const;

protected:
    int width_ = 0;
    int height_ = 0;
    PixelLayout layout_;
    std::vector<Rgb> palette_;
};

// A writer's view of a page's rows: blocks of rows are converted at once
// (RowsPerBlock) and handed out one row at a time, top-down or bottom-up.
class RowBlocks {
public:
    explicit RowBlocks(const ConvertedPage& page);
    // Row y, valid until the next call. The caller may change it in place
    // (codecs that filter rows do); a later call for the same row may then
    // see the change. Throws EncodeError when the source fails.
    std::uint8_t* Row(int y);

private:
    const ConvertedPage& page_;
    int perBlock_;
    int first_ = 0;
    int count_ = 0;
    std::vector<std::uint8_t> block_;
};

// Packs one-byte indices into bits-wide samples, leftmost pixel in the high
// bits; the last byte is padded with zero bits. out needs PackedBytes(width, bits).
void PackIndices(const std::uint8_t* indices, int width, int bits, std::uint8_t* out);
inline std::size_t PackedBytes(int width, int bits) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
}

// Luma (0..255) of an RGB pixel.
inline std::uint8_t Luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((r * 19595u + g * 38470u + b * 7471u + 32768u) >> 16);
}

}  // namespace rendix
