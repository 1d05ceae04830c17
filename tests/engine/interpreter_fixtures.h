// Print-file fixtures and page checks for the interpreter tests. Every fixture
// is made here: PCL 5 and PJL written byte by byte, PCL XL produced by Debian's
// Ghostscript (pxlmono) from a tiny PostScript file.
#pragma once

#include <string>
#include <vector>

#include "test_files.h"

namespace fixtures {

inline const std::string kUel = "\x1b%-12345X";

// A PCL 5 page: reset, the text in the given font selection, form feed.
std::string PclTextPage(const std::string& fontSelection, const std::string& text);
// Text in Courier, CG Times bold, Univers italic and Arial, one page.
std::string PclTypefaces();
// n pages of text separated by form feeds.
std::string PclPages(int n);
// n pages, each after a few input buffers of commands that mark nothing, so
// the interpreter reads on while a page is still unfinished.
std::string PclPagesAfterLongPreambles(int n);
// A filled black rectangle, 600 x 300 dots at (300, 300).
std::string PclRectangle();
// An HP-GL/2 plot (a filled square) entered with ESC%0B.
std::string PclHpgl();
// data wrapped as one PJL job entering the given language.
std::string PjlJob(const std::string& language, const std::string& data);

// PCL XL with the given number of text pages made by Ghostscript's pxlmono
// device, cached per process. Empty when Ghostscript fails.
std::string PclXl(int pages);
// The same stream with Ghostscript's PJL header removed: it starts with ") HP-PCL XL".
std::string BarePclXl(int pages);

// One blank PCL XL page (little-endian binding, no PJL) on the paper a
// MediaSize code names: 0 Letter, 2 A4.
std::string PclXlBlankPage(int mediaSize);

using testsupport::ReadFile;
using testsupport::SortedNames;
using testsupport::TempDir;

// Writes bytes as the whole file; throws when it cannot.
void WriteFile(const std::string& path, const std::string& bytes);

// A 24-bit BMP page as the device writes it.
struct Bmp {
    bool valid = false;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    long darkPixels = 0;  // pixels whose three channels are all below 128
};
Bmp ReadBmp(const std::string& path);

}  // namespace fixtures
