// pclgen: writes a small PCL 5 print file for samples, tests and benchmarks.
//
//   pclgen OUTPUT [--pages N] [--pjl] [--dense] [--raster]
//
// Page N carries a black bar N * 30 dots long (at 300 dots per inch) at the top
// left, so a reader can tell the pages apart and check their order, then a
// heading and a few lines of text. --dense adds a grey grid and more text so
// that pages cost the interpreter and the encoder a realistic amount of work.
// --raster adds a large photo-like colour raster image (6 x 6.4 inches of 24-bit
// pixels at 150 dots per inch) to every page, as scanned or photo pages carry.
// --pjl wraps the job in PJL, as printer drivers do.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace {

constexpr const char* kEsc = "\x1b";

std::string Cursor(int x, int y) {
    return std::string(kEsc) + "*p" + std::to_string(x) + "x" + std::to_string(y) + "Y";
}

std::string Rectangle(int x, int y, int width, int height, int pattern, int shade) {
    std::string r = Cursor(x, y);
    r += std::string(kEsc) + "*c" + std::to_string(width) + "A";
    r += std::string(kEsc) + "*c" + std::to_string(height) + "B";
    if (pattern == 0) return r + kEsc + "*c0P";  // solid black
    return r + kEsc + "*c" + std::to_string(shade) + "G" + kEsc + "*c2P";  // grey shade
}

std::string Font(int points, bool bold) {
    // Proportional Univers-like face at the given height.
    return std::string(kEsc) + "(s1p" + std::to_string(points) + "v0s" + (bold ? "3" : "0") + "b4148T";
}

// A smooth colour field with fine noise, different on every page, sent as
// uncompressed 24-bit direct-colour PCL raster rows.
std::string RasterImage(int page) {
    constexpr int kWidth = 900, kHeight = 960;
    std::string r = Cursor(150, 900);
    r += std::string(kEsc) + "*v6W" + std::string("\x00\x03\x08\x08\x08\x08", 6);  // RGB, direct by pixel
    r += std::string(kEsc) + "*t150R" + kEsc + "*r" + std::to_string(kWidth) + "S" + kEsc + "*r" +
         std::to_string(kHeight) + "T" + kEsc + "*r1A" + kEsc + "*b0M";
    unsigned seed = 12345u + static_cast<unsigned>(page);
    std::string row(static_cast<std::size_t>(kWidth) * 3, '\0');
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) % 17) - 8;
            auto clamp = [](int v) { return static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[3 * x] = clamp(x * 255 / kWidth + noise);
            row[3 * x + 1] = clamp(y * 255 / kHeight + noise);
            row[3 * x + 2] = clamp(((x + y + page * 97) % 512 < 256 ? (x + y) % 256 : 255 - (x + y) % 256) + noise);
        }
        r += std::string(kEsc) + "*b" + std::to_string(row.size()) + "W" + row;
    }
    return r + kEsc + "*rC";
}

std::string Page(int page, int pages, bool dense, bool raster) {
    std::string p;
    p += Rectangle(150, 150, page * 30, 60, 0, 0);
    p += Font(24, true) + Cursor(150, 420) + "Pixmora sample, page " + std::to_string(page) + " of " +
         std::to_string(pages);
    p += Font(11, false);
    const int lines = dense ? 40 : 6;
    for (int line = 0; line < lines; ++line) {
        p += Cursor(150, 600 + line * 60);
        p += "Line " + std::to_string(line + 1) +
             ": PCL 5 text rendered by the interpreter and encoded by the image library.";
    }
    if (dense) {
        for (int i = 0; i < 10; ++i) {
            p += Rectangle(150 + i * 220, 3100, 200, 200, 1, 10 + i * 8);
        }
    }
    if (raster) p += RasterImage(page);
    return p + "\f";
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: pclgen OUTPUT [--pages N] [--pjl] [--dense] [--raster]\n";
    // An option in the place of OUTPUT is never taken for a file name.
    if (argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int pages = 3;
    bool pjl = false;
    bool dense = false;
    bool raster = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pages") == 0 && i + 1 < argc) {
            pages = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--pjl") == 0) {
            pjl = true;
        } else if (std::strcmp(argv[i], "--dense") == 0) {
            dense = true;
        } else if (std::strcmp(argv[i], "--raster") == 0) {
            raster = true;
        } else {
            std::fprintf(stderr, "pclgen: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (pages < 0) pages = 0;

    std::string job;
    if (pjl) job += std::string(kEsc) + "%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = PCL\r\n";
    job += std::string(kEsc) + "E";                       // reset
    job += std::string(kEsc) + "&l2A" + kEsc + "&l0O";    // letter, portrait
    job += std::string(kEsc) + "&u300D" + kEsc + "*t300R";  // 300 units per inch
    for (int page = 1; page <= pages; ++page) job += Page(page, pages, dense, raster);
    job += std::string(kEsc) + "E";
    if (pjl) job += std::string(kEsc) + "%-12345X@PJL EOJ\r\n" + kEsc + "%-12345X";

    if (!platform::WriteWholeFile(argv[1], job)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
