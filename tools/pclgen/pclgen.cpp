// pclgen: writes a small PCL 5 print file for samples, tests and benchmarks.
//
//   pclgen OUTPUT [--pages N] [--pjl] [--dense] [--raster] [--hpgl2]
//                 [--cut data:N|gap:N] [--trailer ctrl-d|ctrl-z|nul|blanks]
//
// Page N carries a black bar N * 30 dots long (at 300 dots per inch) at the top
// left, so a reader can tell the pages apart and check their order, then a
// heading and a few lines of text. --dense adds a grey grid and more text so
// that pages cost the interpreter and the encoder a realistic amount of work.
// --raster adds a large photo-like colour raster image (6 x 6.4 inches of 24-bit
// pixels at 150 dots per inch) to every page, as scanned or photo pages carry.
// The job opens and closes with a printer reset; --pjl wraps it in PJL, as
// printer drivers do. --hpgl2 writes HP-GL/2 plots instead, one a page (a bar
// N * 400 plotter units long and a label), as a PJL job that enters the
// language HPGL2, as drivers of large-format printers do.
//
// --cut makes the file end early, as a copy or a spool file cut short would:
// data:N inside the data of page N (in the middle of a raster row with
// --raster, else in the middle of a line of its text), gap:N between two of
// page N's commands. --trailer appends what programs that print to a file
// add after the job (^D, ^Z, NULs, or blanks and line ends).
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

// Offsets of a page's places to cut at, from the start of the page.
struct CutPoints {
    std::size_t data = 0;  // inside the page's data
    std::size_t gap = 0;   // between two commands
};

std::string Page(int page, int pages, bool dense, bool raster, CutPoints& cuts) {
    std::string p;
    p += Rectangle(150, 150, page * 30, 60, 0, 0);
    p += Font(24, true) + Cursor(150, 420) + "Pixmora sample, page " + std::to_string(page) + " of " +
         std::to_string(pages);
    p += Font(11, false);
    cuts.gap = p.size();  // between the font selection and the first line's cursor move
    const int lines = dense ? 40 : 6;
    for (int line = 0; line < lines; ++line) {
        p += Cursor(150, 600 + line * 60);
        if (line == 3) cuts.data = p.size() + 20;  // inside the fourth line's text
        p += "Line " + std::to_string(line + 1) +
             ": PCL 5 text rendered by the interpreter and encoded by the image library.";
    }
    if (dense) {
        for (int i = 0; i < 10; ++i) {
            p += Rectangle(150 + i * 220, 3100, 200, 200, 1, 10 + i * 8);
        }
    }
    if (raster) {
        const std::string image = RasterImage(page);
        // Half way through the image, 100 bytes into a row's data.
        const std::size_t row = image.find("*b2700W", image.size() / 2);
        cuts.data = p.size() + row + 7 + 100;
        p += image;
    }
    return p + "\f";
}

// An HP-GL/2 plot: a bar as long as the page number says and a label.
std::string Plot(int page, int pages, CutPoints& cuts) {
    std::string p = "IN;SP1;PU1000,1000;";
    cuts.gap = p.size();
    p += "PA1000,1000;RR" + std::to_string(page * 400) + ",300;";
    p += "PU1000,2000;SI0.4,0.6;LB";
    const std::string label = "Pixmora plot, page " + std::to_string(page) + " of " + std::to_string(pages);
    cuts.data = p.size() + label.size() / 2;
    return p + label + "\x03;PG;";
}

bool Trailer(const char* kind, std::string& bytes) {
    const struct {
        const char* kind;
        const char* bytes;
        std::size_t length;
    } kTrailers[] = {{"ctrl-d", "\x04", 1}, {"ctrl-z", "\x1a", 1}, {"nul", "\0\0\0\0", 4}, {"blanks", " \r\n\t\r\n", 5}};
    for (const auto& t : kTrailers) {
        if (std::strcmp(kind, t.kind) == 0) {
            bytes.assign(t.bytes, t.length);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage =
        "usage: pclgen OUTPUT [--pages N] [--pjl] [--dense] [--raster] [--hpgl2]\n"
        "              [--cut data:N|gap:N] [--trailer ctrl-d|ctrl-z|nul|blanks]\n";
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
    bool hpgl2 = false;
    std::string cutKind;  // "data" or "gap"
    int cutPage = 0;
    std::string trailer;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pages") == 0 && i + 1 < argc) {
            pages = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--pjl") == 0) {
            pjl = true;
        } else if (std::strcmp(argv[i], "--dense") == 0) {
            dense = true;
        } else if (std::strcmp(argv[i], "--raster") == 0) {
            raster = true;
        } else if (std::strcmp(argv[i], "--hpgl2") == 0) {
            hpgl2 = true;
        } else if (std::strcmp(argv[i], "--cut") == 0 && i + 1 < argc) {
            const std::string where = argv[++i];
            const std::size_t colon = where.find(':');
            cutKind = where.substr(0, colon);
            cutPage = colon == std::string::npos ? 0 : std::atoi(where.c_str() + colon + 1);
            if ((cutKind != "data" && cutKind != "gap") || cutPage < 1) {
                std::fprintf(stderr, "pclgen: --cut takes data:N or gap:N, N a page\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--trailer") == 0 && i + 1 < argc) {
            if (!Trailer(argv[++i], trailer)) {
                std::fprintf(stderr, "pclgen: unknown trailer %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "pclgen: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (pages < 0) pages = 0;
    if (cutPage > pages) {
        std::fprintf(stderr, "pclgen: the document has no page %d to cut\n", cutPage);
        return 2;
    }
    if (hpgl2 && (dense || raster)) {
        std::fprintf(stderr, "pclgen: --hpgl2 plots take neither --dense nor --raster\n");
        return 2;
    }
    if (!cutKind.empty() && !trailer.empty()) {
        std::fprintf(stderr, "pclgen: a file cut short has no trailer\n");
        return 2;
    }

    std::string job;
    std::size_t cutAt = 0;
    if (hpgl2) {
        job += std::string(kEsc) + "%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=HPGL2\r\n";
    } else if (pjl) {
        job += std::string(kEsc) + "%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = PCL\r\n";
    }
    job += std::string(kEsc) + "E";  // reset
    if (hpgl2) job += std::string(kEsc) + "%1B";  // into HP-GL/2: a job in RTL starts in its raster mode
    if (!hpgl2) {
        job += std::string(kEsc) + "&l2A" + kEsc + "&l0O";      // letter, portrait
        job += std::string(kEsc) + "&u300D" + kEsc + "*t300R";  // 300 units per inch
    }
    for (int page = 1; page <= pages; ++page) {
        CutPoints cuts;
        const std::string text = hpgl2 ? Plot(page, pages, cuts) : Page(page, pages, dense, raster, cuts);
        if (page == cutPage) cutAt = job.size() + (cutKind == "data" ? cuts.data : cuts.gap);
        job += text;
    }
    job += std::string(kEsc) + "E";
    if (pjl || hpgl2) job += std::string(kEsc) + "%-12345X@PJL EOJ\r\n" + kEsc + "%-12345X";
    job += trailer;
    if (cutPage > 0) job.resize(cutAt);

    if (!platform::WriteWholeFile(argv[1], job)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
