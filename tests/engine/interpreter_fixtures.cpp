/*
 * Builds print-data fixtures as byte strings and reads rendered BMP pages back for checks. The PCL
 * 5 and PJL builders join escape sequences and text directly. PclXl writes a small PostScript
 * file, converts it with Ghostscript through std::system, and caches the result per page count in
 * a static map. BarePclXl cuts that output down to the stream itself. ReadBmp parses a 24-bit BMP
 * and counts its dark pixels.
 */
#include "interpreter_fixtures.h"

#include <cstdlib>
#include <map>
#include <stdexcept>

namespace fixtures {

std::string PclTextPage(const std::string& fontSelection, const std::string& text) {
    return "\x1b" "E" "\x1b&l0O" + fontSelection + "\x1b*p150x300Y" + text + "\r\n\f";
}

std::string PclTypefaces() {
    std::string pcl = "\x1b" "E";
    // Courier 12 pt, CG Times bold 24 pt, Univers italic 18 pt, Arial 14 pt.
    pcl += "\x1b(8U\x1b(s0p10h12v0s0b4099T\x1b*p150x300YCourier regular line\r\n";
    pcl += "\x1b(s1p24v0s3b4101T\x1b*p150x450YCG Times bold line\r\n";
    pcl += "\x1b(s1p18v1s0b4148T\x1b*p150x600YUnivers italic line\r\n";
    pcl += "\x1b(s1p14v0s0b16602T\x1b*p150x750YArial line\r\n";
    return pcl + "\f\x1b" "E";
}

std::string PclPages(int n) {
    std::string pcl = "\x1b" "E\x1b(s0p10h12v0s0b4099T";
    // The font is selected once; every page ends with a form feed, so n pages give n form feeds.
    for (int i = 1; i <= n; ++i) {
        pcl += "\x1b*p150x300YPage number " + std::to_string(i) + "\r\n\f";
    }
    return pcl + "\x1b" "E";
}

std::string PclPagesAfterLongPreambles(int n) {
    std::string data = "\x1b" "E";
    for (int page = 1; page <= n; ++page) {
        // 6000 repeats per page make a preamble longer than the interpreter reads in one buffer.
        for (int i = 0; i < 6000; ++i) data += "\x1b*p0X";
        data += "\x1b*p150x300YPage " + std::to_string(page) + "\r\n\f";
    }
    return data;
}

std::string PclRectangle() {
    return "\x1b" "E\x1b*p300x300Y\x1b*c600a300b0P\f\x1b" "E";
}

std::string PclHpgl() {
    return "\x1b" "E\x1b%0BIN;SP1;PU1000,1000;RA3000,3000;PU;\x1b%0A\f\x1b" "E";
}

std::string PjlJob(const std::string& language, const std::string& data) {
    return kUel + "@PJL JOB NAME=\"fixture\"\r\n@PJL ENTER LANGUAGE=" + language + "\r\n" + data +
           kUel + "@PJL EOJ\r\n" + kUel;
}

std::string PclXl(int pages) {
    static std::map<int, std::string> made;
    auto found = made.find(pages);
    if (found != made.end()) return found->second;

    // TempDir holds in.ps and out.pxl only for this call; the result lives on in made.
    TempDir folder;
    std::string ps = "%!PS\n/Helvetica findfont 36 scalefont setfont\n";
    for (int i = 1; i <= pages; ++i) {
        ps += "72 600 moveto (PCL XL page " + std::to_string(i) + ") show\n"
              "72 300 moveto 300 0 rlineto 0 100 rlineto -300 0 rlineto closepath fill\nshowpage\n";
    }
    WriteFile(folder.path + "in.ps", ps);
    const std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pxlmono -sOutputFile=" +
                                folder.path + "out.pxl " + folder.path + "in.ps";
    std::string pxl;
    // When gs exits non-zero, pxl stays empty and that empty string is cached, so later calls for
    // the same count return empty without retrying.
    if (std::system(command.c_str()) == 0) pxl = ReadFile(folder.path + "out.pxl");
    made[pages] = pxl;
    return pxl;
}

std::string BarePclXl(int pages) {
    const std::string pxl = PclXl(pages);
    const auto start = pxl.find(") HP-PCL XL");
    // Empty when the marker is absent, which includes an empty PclXl result.
    return start == std::string::npos ? std::string() : pxl.substr(start);
}

std::string PclXlBlankPage(int mediaSize) {
    std::string xl = ") HP-PCL XL;2;0\r\n";
    xl += std::string("\xd1\x58\x02\x58\x02\xf8\x89", 7);          // UnitsPerMeasure 600 600
    xl += std::string("\xc0\x00\xf8\x86\xc0\x00\xf8\x8f\x41", 9);  // Measure inch, ErrorReport none, BeginSession
    xl += std::string("\xc0\x00\xf8\x88\xc0\x01\xf8\x82\x48", 9);  // OpenDataSource
    xl += std::string("\xc0\x00\xf8\x28\xc0", 5) + static_cast<char>(mediaSize) +
          std::string("\xf8\x25\x43", 3);         // Orientation portrait, MediaSize, BeginPage
    return xl + std::string("\x44\x49\x42", 3);  // EndPage, CloseDataSource, EndSession
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Turns the helper's false result into an exception, so a fixture never silently goes missing.
    if (!testsupport::WriteFile(path, bytes)) throw std::runtime_error("cannot write " + path);
}

namespace {
int LittleEndian(const std::string& bytes, size_t at, int size) {
    unsigned value = 0;
    // Reads size bytes from at, lowest byte first; e.g. 36 00 00 00 gives 54.
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<int>(value);
}
}  // namespace

Bmp ReadBmp(const std::string& path) {
    Bmp bmp;
    const std::string bytes = ReadFile(path);
    // 54 bytes are the file and info headers, which hold every field read below.
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return bmp;
    const int offset = LittleEndian(bytes, 10, 4);
    bmp.width = LittleEndian(bytes, 18, 4);
    // A negative height marks top-down rows; abs gives the same row count either way.
    bmp.height = std::abs(LittleEndian(bytes, 22, 4));
    bmp.bitsPerPixel = LittleEndian(bytes, 28, 2);
    if (bmp.bitsPerPixel != 24 || bmp.width <= 0) return bmp;
    // Rows are padded to 4 bytes, e.g. width 5 needs 15 bytes and strides 16.
    const size_t stride = (static_cast<size_t>(bmp.width) * 3 + 3) / 4 * 4;
    // Stops unless every row lies inside the file, so the loop below never reads past the end.
    if (bytes.size() < offset + stride * bmp.height) return bmp;
    for (int y = 0; y < bmp.height; ++y) {
        const char* row = bytes.data() + offset + stride * y;
        for (int x = 0; x < bmp.width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(row + 3 * x);
            // Needing all three channels below 128 makes channel order irrelevant.
            if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++bmp.darkPixels;
        }
    }
    // valid is set only here, after a full 24-bit parse; every earlier return leaves it false.
    bmp.valid = true;
    return bmp;
}

}  // namespace fixtures
