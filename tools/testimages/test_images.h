// Page images made by our own code, for tests and benchmarks: 24-bit BMP
// files laid out the way the interpreter writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testimages {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, 3 bytes per pixel

    Image() = default;
    Image(int w, int h, std::uint8_t r = 255, std::uint8_t g = 255, std::uint8_t b = 255);
    void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void Fill(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b);  // [x0,x1) x [y0,y1)
    const std::uint8_t* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

struct BmpLayoutOptions {
    bool topDown = false;     // negative height, rows top row first
    int dpiX = 300;           // stored as pels per metre; 0 stores 0
    int dpiY = 300;
};

// The bytes of a 24-bit BMP file holding image.
std::vector<std::uint8_t> EncodeBmp24(const Image& image, const BmpLayoutOptions& options = {});

// Writes bytes to path; false on failure.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A printed-page-like image: white paper, lines of black "text" strokes, a
// rule, a coloured chart, a grey box and a photo-like gradient.
Image MakePrintedPage(int width, int height, unsigned seed = 1);

}  // namespace testimages
