/*
 * Builds a one-line description of an image file using readers other than the program that wrote
 * it. DescribeImage reads the whole file and dispatches on its extension. EMF and WMF are
 * described from their own header fields alone, and WMF must also pass through wmf2svg. Every
 * other format takes width, height and resolution from ImageMagick's identify. It then takes depth
 * from fixed header bytes, from tiffinfo for TIFF, or from identify's colorspace for JPEG. A
 * failed identify, a short file or a rejected EMF or WMF header yields an empty string.
 */
#include "image_probe.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>

#include "run_helpers.h"

namespace e2e {

namespace {

// Reads bytes little-endian from offset at, shifting in from the highest byte down: bytes 0x34
// 0x12 with bytes=2 give 0x1234. d.at throws std::out_of_range past the end, so callers check the
// size first.
uint32_t Le(const std::string& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d.at(at + i));
    return v;
}

// Reinterprets the 4-byte value as two's complement, so 0xFFFFFFFF reads as -1 in the signed
// rectangle fields.
int32_t LeSigned(const std::string& d, size_t at) { return static_cast<int32_t>(Le(d, at, 4)); }

// With no dot, npos + 1 wraps to 0 and the whole path comes back; callers compare the result
// case-sensitively.
std::string Ext(const std::string& path) { return path.substr(path.rfind('.') + 1); }

// A one-bit image never gets the mark: (8, true) gives "8 grey" but (1, true) gives "1".
std::string WithGrey(int bits, bool grey) {
    return std::to_string(bits) + (grey && bits > 1 ? " grey" : "");
}

// Size and resolution as ImageMagick reads them.
std::string MagickSize(const std::string& path) {
    // The [0] suffix limits identify to the first frame, so a multi-page file still prints one
    // line.
    RunResult r = RunProgram({"identify", "-format", "%w %h %x %U\n", path + "[0]"});
    if (r.status != 0) return "";
    int w = 0, h = 0;
    double x = 0;
    char units[64] = {};
    // Fewer than three fields means no usable size; the units word may be missing.
    if (sscanf(r.out.c_str(), "%d %d %lf %63s", &w, &h, &x, units) < 3) return "";
    // Converts to dots per inch before rounding: 39.37 per centimeter becomes 100.0.
    if (std::string(units) == "PixelsPerCentimeter") x *= 2.54;
    if (std::string(units) == "Undefined") x = 0;
    return std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(std::lround(x));
}

// libtiff's own report of the first page.
std::string TiffBits(const std::string& path) {
    RunResult r = RunProgram({"tiffinfo", "-0", path});
    std::smatch m;
    int bits = 1, samples = 1;
    if (std::regex_search(r.out, m, std::regex("Bits/Sample: (\\d+)"))) bits = std::stoi(m[1]);
    if (std::regex_search(r.out, m, std::regex("Samples/Pixel: (\\d+)"))) samples = std::stoi(m[1]);
    bool grey = r.out.find("min-is-black") != std::string::npos || r.out.find("min-is-white") != std::string::npos;
    return WithGrey(bits * samples, grey);
}

// EMF: the header record's bounds in pixels and frame in 0.01 mm.
std::string DescribeEmf(const std::string& d) {
    // 88 bytes covers the header fields read here; record type 1 and the " EMF" signature at
    // offset 40 mark the header record.
    if (d.size() < 88 || Le(d, 0, 4) != 1 || d.compare(40, 4, " EMF") != 0) return "";
    // Bounds are inclusive pixel corners, hence the + 1: left 0 and right 849 give 850.
    const int width = LeSigned(d, 16) - LeSigned(d, 8) + 1;
    const int height = LeSigned(d, 20) - LeSigned(d, 12) + 1;
    // Frame width in 0.01 mm divided by 2540 gives inches: 21590 is 8.5 inches, and 850 / 8.5
    // reports 100 dpi.
    const double frameInches = (LeSigned(d, 32) - LeSigned(d, 24)) / 2540.0;
    return std::to_string(width) + "x" + std::to_string(height) + " " +
           std::to_string(std::lround(width / frameInches)) + " emf";
}

// WMF: the placeable header's box and units per inch; libwmf must read it too.
std::string DescribeWmf(const std::string& path, const std::string& d) {
    // 22 bytes is the placeable header, whose first four bytes must hold the placeable key.
    if (d.size() < 22 || Le(d, 0, 4) != 0x9AC6CDD7u) return "";
    if (RunProgram({"wmf2svg", "-o", "/dev/null", path}).status != 0) return "";
    // Box corners at offsets 6 to 12 are signed 16-bit values, subtracted without the EMF's + 1;
    // offset 14 holds units per inch.
    const int width = static_cast<int16_t>(Le(d, 10, 2)) - static_cast<int16_t>(Le(d, 6, 2));
    const int height = static_cast<int16_t>(Le(d, 12, 2)) - static_cast<int16_t>(Le(d, 8, 2));
    return std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(Le(d, 14, 2)) + " wmf";
}

}  // namespace

std::string DescribeImage(const std::string& path) {
    const std::string d = ReadFile(path);
    const std::string ext = Ext(path);
    if (ext == "emf") return DescribeEmf(d);
    if (ext == "wmf") return DescribeWmf(path, d);
    const std::string size = MagickSize(path);
    // The 70-byte minimum covers every fixed offset read below, the highest being PCX's byte 65.
    if (size.empty() || d.size() < 70) return "";
    std::string bits;
    if (ext == "bmp") {
        // Bit count of the BMP info header, which starts after the 14-byte file header.
        bits = std::to_string(Le(d, 28, 2));
    } else if (ext == "png") {
        // Bit depth and colour type from PNG's IHDR chunk. Type 2 (RGB) and type 6 (RGBA) multiply
        // by their channel counts. Type 0 is grey, and palette type 3 gives the depth alone: depth
        // 4 with type 0 gives "4 grey".
        const int depth = static_cast<unsigned char>(d[24]), type = static_cast<unsigned char>(d[25]);
        bits = type == 2 ? std::to_string(depth * 3) : type == 6 ? std::to_string(depth * 4) : WithGrey(depth, type == 0);
    } else if (ext == "gif") {
        // The low three bits of the screen descriptor's flags hold the colour table size as a
        // power of two, less one: 7 gives 8 bits.
        bits = std::to_string((static_cast<unsigned char>(d[10]) & 7) + 1);
    } else if (ext == "pcx") {
        // Bits per plane times the plane count: 8 × 3 gives 24.
        bits = std::to_string(static_cast<unsigned char>(d[3]) * static_cast<unsigned char>(d[65]));
    } else if (ext == "tif") {
        bits = TiffBits(path);
    } else if (ext == "jpg") {
        // JPEG depth comes from the colorspace alone: Gray is "8 grey" and anything else "24". An
        // unlisted extension leaves bits empty.
        bits = RunProgram({"identify", "-format", "%[colorspace]", path}).out == "Gray" ? "8 grey" : "24";
    }
    return size + " " + bits;
}

}  // namespace e2e
