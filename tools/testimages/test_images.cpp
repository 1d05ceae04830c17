/*
 * Builds synthetic RGB page images and turns them into the bytes of 24-bit BMP files. An Image
 * keeps its pixels row by row, top row first, 3 bytes each; Fill clips a rectangle to the image
 * and paints it through Set. EncodeBmp24 writes the 54 header bytes little-endian through Put16
 * and Put32, then the pixel rows. MakePrintedPage draws only with Fill, Set and an mt19937 seeded
 * from its argument, so a given size and seed always give the same picture.
 */
#include "test_images.h"

#include <cmath>
#include <fstream>
#include <random>

namespace testimages {

Image::Image(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
    Fill(0, 0, w, h, r, g, b);
}

void Image::Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Set does no range check of x and y; Fill clips before it calls Set.
    std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
}

void Image::Fill(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The bounds are clamped to the image, so a rectangle partly off the image paints only its
    // inside part, and one wholly off it, or with x1 <= x0, paints nothing.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) Set(x, y, r, g, b);
}

namespace {
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF);
}
// The low half goes first, giving the little-endian order BMP headers use.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }
}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const Image& image, const BmpLayoutOptions& options) {
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, and (15 + 3) & ~3 = 16, so
    // one pad byte.
    const std::size_t stride = (static_cast<std::size_t>(image.width) * 3 + 3) & ~std::size_t{3};
    const std::size_t dataSize = stride * image.height;
    std::vector<std::uint8_t> out;
    out.reserve(54 + dataSize);
    out.push_back('B'), out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(54 + dataSize));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    // A negative height, kept as its two's-complement bits by the cast, marks rows stored top row
    // first.
    Put32(out, static_cast<std::uint32_t>(options.topDown ? -image.height : image.height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(dataSize));
    // Dots per inch become pels per metre: 300 / 0.0254 = 11811.02, stored as 11811.
    Put32(out, static_cast<std::uint32_t>(std::lround(options.dpiX / 0.0254)));
    Put32(out, static_cast<std::uint32_t>(std::lround(options.dpiY / 0.0254)));
    Put32(out, 0);
    Put32(out, 0);
    for (int i = 0; i < image.height; ++i) {
        // Without topDown the last image row is written first, as bottom-up BMPs need.
        const int y = options.topDown ? i : image.height - 1 - i;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            // BMP stores each pixel blue first, so the RGB bytes are reversed.
            out.push_back(p[2]), out.push_back(p[1]), out.push_back(p[0]);
        }
        for (std::size_t pad = static_cast<std::size_t>(image.width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream tests false when opening or any write failed.
    return static_cast<bool>(out);
}

Image MakePrintedPage(int width, int height, unsigned seed) {
    Image page(width, height);
    std::mt19937 random(seed);
    const int margin = width / 12;
    // For height 3300 a line is 3300 / 66 = 50 rows high and a glyph 25.
    const int lineHeight = std::max(4, height / 66);
    const int glyph = std::max(2, lineHeight / 2);
    // Body text: words of glyph-sized strokes.
    for (int y = margin; y + lineHeight < height * 6 / 10; y += lineHeight) {
        int x = margin;
        while (x < width - margin) {
            // Each word has 2 to 9 letters; a higher shape adds strokes on top of the lower
            // shapes' ones.
            const int letters = 2 + static_cast<int>(random() % 8);
            for (int i = 0; i < letters && x < width - margin; ++i) {
                const int shape = static_cast<int>(random() % 4);
                page.Fill(x, y, x + std::max(1, glyph / 4), y + glyph, 0, 0, 0);
                if (shape > 0) page.Fill(x, y + glyph - std::max(1, glyph / 5), x + glyph * 3 / 4, y + glyph, 0, 0, 0);
                if (shape > 1) page.Fill(x, y, x + glyph * 3 / 4, y + std::max(1, glyph / 5), 0, 0, 0);
                if (shape > 2) page.Fill(x + glyph / 2, y, x + glyph * 3 / 4, y + glyph, 0, 0, 0);
                x += glyph;
            }
            x += glyph;
        }
    }
    const int top = height * 6 / 10;
    page.Fill(margin, top, width - margin, top + std::max(1, height / 800), 0, 0, 0);
    // A bar chart in a few solid colours.
    const std::uint8_t colours[4][3] = {{200, 30, 30}, {30, 120, 200}, {40, 160, 60}, {240, 180, 20}};
    const int chartBottom = height * 85 / 100;
    for (int i = 0; i < 4; ++i) {
        const int x0 = margin + i * (width / 10);
        // Bar i rises (i + 1) * height / 25 above chartBottom, so the four bars step up left to
        // right.
        page.Fill(x0, chartBottom - (i + 1) * height / 25, x0 + width / 14, chartBottom, colours[i][0], colours[i][1],
                  colours[i][2]);
    }
    page.Fill(width / 2, top + height / 40, width / 2 + width / 8, chartBottom, 200, 200, 200);
    // A photo-like gradient with some noise.
    for (int y = top + height / 40; y < chartBottom; ++y)
        for (int x = width * 70 / 100; x < width - margin; ++x) {
            // Noise of 0 to 15 is added, and the & 0xFF wraps any sum past 255.
            const int n = static_cast<int>(random() % 16);
            page.Set(x, y, static_cast<std::uint8_t>((x * 255 / width + n) & 0xFF),
                     static_cast<std::uint8_t>((y * 255 / height + n) & 0xFF), static_cast<std::uint8_t>(128 + n));
        }
    return page;
}

}  // namespace testimages
