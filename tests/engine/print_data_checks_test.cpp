// The top level's checks of a job's data: other file formats are refused, a
// job whose data ends too early is told apart from a whole one, and a
// print-to-file trailer after a job's end is told apart from its data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cut_short.h"
#include "non_print_formats.h"

namespace {

// Adapts a string to the pointer-and-length form; the result is null when the data may be print
// data and otherwise names the format found.
const char* Format(const std::string& data) {
    return NonPrintFormat(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

TEST(NonPrintFormat, NamesOtherFormatsAndLetsPrintDataAndLookalikesPass) {
    // The length is given explicitly because the header holds zero bytes, and building the string
    // from the pointer alone would stop at the first one.
    const std::string bmpHeader = std::string("BM\x36\x00\x0c\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00", 18);
    struct Case {
        std::string data;
        const char* format;  // nullptr: may be print data
    };
    // Null cases share only the opening bytes of a signature ("BMW", "PK list") or are shorter
    // than it: the first 17 bytes of the BMP header pass, while all 18 are named.
    const Case cases[] = {
        {"%PDF-1.7\n%\xe2\xe3", "a PDF document"},
        {"%!PS-Adobe-3.0\n", "a PostScript document"},
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "a PNG image"},
        {"\xff\xd8\xff\xe0\0\x10JFIF", "a JPEG image"},
        {"GIF89a\x01\0\x01\0", "a GIF image"},
        {std::string("II*\0\x08\0\0\0", 8), "a TIFF image"},
        {std::string("MM\0*\0\0\0\x08", 8), "a TIFF image"},
        {std::string("PK\x03\x04\x14\0\0\0", 8), "a ZIP archive"},
        {"\x1f\x8b\x08\0\0\0\0\0", "a gzip archive"},
        {bmpHeader, "a BMP image"},
        {"\x1b" "E\x1b&l26AHello\f", nullptr},
        {") HP-PCL XL;2;0\r\n", nullptr},
        {"BMW parts list, page 1\r\n\f", nullptr},  // text that starts like a BMP
        {"PK list\r\n", nullptr},
        {"%PD", nullptr},                      // too short to tell
        {bmpHeader.substr(0, 17), nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.data));
        const char* format = Format(c.data);
        if (c.format == nullptr) {
            EXPECT_EQ(format, nullptr) << format;
        } else {
            // ASSERT stops the case before EXPECT_STREQ would read a null result.
            ASSERT_NE(format, nullptr);
            EXPECT_STREQ(format, c.format);
        }
    }
}

TEST(NonPrintFormat, PjlLanguagesTheInterpreterDoesNotRenderAreRefused) {
    // Lowercase "pdf" is refused like the uppercase names, while "auto" and "AUTO", the empty name
    // and null all pass.
    for (const char* language : {"POSTSCRIPT", "pdf", "ESCP", "PJL", "XPS"})
        EXPECT_TRUE(IsNonPrintLanguage(language)) << language;
    for (const char* language : {"auto", "AUTO", "PCL", "pclxl", "PCL3GUI", "HPGL2", "hpgl2", "HP-GL/2", "HPGL/2", ""})
        EXPECT_FALSE(IsNonPrintLanguage(language)) << language;
    EXPECT_FALSE(IsNonPrintLanguage(nullptr));
}

// The check after data fed in one piece or byte by byte: the reader hands
// it over in blocks that can split any command, and both must agree.
CutShortCheck Fed(bool pclXl, bool framed, const std::string& data, bool byteByByte) {
    // Start must come before any Feed; the check keeps its state across calls, so it can be fed in
    // any split.
    CutShortCheck check;
    CutShortStart(&check, pclXl, framed);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (byteByByte) {
        // One byte per call splits every command at every possible point.
        for (std::size_t i = 0; i < data.size(); ++i) CutShortFeed(&check, bytes + i, 1);
    } else {
        CutShortFeed(&check, bytes, data.size());
    }
    return check;
}

std::string Verdict(bool pclXl, bool framed, const std::string& data, bool byteByByte) {
    const CutShortCheck check = Fed(pclXl, framed, data, byteByByte);
    // A null reason means the data ended at an acceptable place, reported as "whole".
    const char* reason = CutShortReason(&check);
    return reason ? reason : "whole";
}

struct CutCase {
    const char* name;
    std::string data;
    const char* verdict;
    bool framed = false;  // PJL began the job after a job-start escape
};

void ExpectVerdicts(bool pclXl, const std::vector<CutCase>& cases) {
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both feeding modes must reach the same verdict for each case.
        EXPECT_EQ(Verdict(pclXl, c.framed, c.data, false), c.verdict);
        EXPECT_EQ(Verdict(pclXl, c.framed, c.data, true), c.verdict);
    }
}

TEST(CutShort, Pcl5DataEndingInsideADataTransferIsCutShort) {
    const std::string esc = "\x1b";
    const char* kCut = "inside a data transfer";
    // Traces: in "raster row short" *b5W promises 5 bytes but only 3 follow. In "data that looks
    // like a command" *b4W takes ESC*b9 as its four bytes of data, so "text" is plain. The count
    // 2.7 carries 2 bytes. Between ESC Y and ESC Z, *b9W is printed, not obeyed, so it takes no
    // data. An escape cut before its terminator counts as whole.
    ExpectVerdicts(false, {
        {"text page", esc + "E" + "Hello\r\n\f", "whole"},
        {"raster row whole", esc + "*r1A" + esc + "*b5W" + "\x01\x02\x1b\x04\x05" + esc + "*rB\f", "whole"},
        {"raster row short", esc + "*r1A" + esc + "*b5W" + "\x01\x02\x03", kCut},
        {"count and no data", esc + "*b5W", kCut},
        {"plane by plane, combined", esc + "*b3v" + "abc" + "4W" + "defg", "whole"},
        {"plane by plane, second plane short", esc + "*b3v" + "abc" + "4W" + "de", kCut},
        {"font header download", esc + ")s64W" + std::string(10, '\0'), kCut},
        {"character download", esc + "(s30W" + std::string(30, 'x') + "\f", "whole"},
        {"transparent print data", esc + "&p4X" + "ab", kCut},
        {"data that looks like a command", esc + "*b4W" + esc + "*b9" + "text", "whole"},
        {"count with a fraction", esc + "*b2.7W" + "ab", "whole"},
        {"negative count carries no data", esc + "*b-5W" + "text", "whole"},
        {"zero count", esc + "*b0W", "whole"},
        {"escape cut before its data", esc + "*b12", "whole"},
        {"display functions print commands", esc + "Y" + esc + "*b9W" + esc + "Z" + "text", "whole"},
        {"macro defined and ended", esc + "&f1y0X" + "text" + esc + "&f1X" + esc + "&f1y3X\f", "whole"},
        {"macro definition never ended", esc + "&f2Y" + esc + "&f0X" + "text\f", "inside a macro definition"},
        {"macro ended combined", esc + "&f0x" + "1X", "whole"},
    });
}

// A job that opens with a printer reset must close with one, or with a page
// ended; a job PJL began after a job-start escape must end in one. A job that
// opens with neither can end anywhere between two commands.
TEST(CutShort, Pcl5JobsThatOpenWithAMarkMustEndWithItsClosingMark) {
    // uel is the job-start escape a framed job must end with.
    const std::string esc = "\x1b", uel = "\x1b%-12345X";
    const char* kNoReset = "before its closing printer reset";
    const char* kNoUel = "before its closing UEL";
    // &l0H ejects the page and closes the job, while &l1H only picks a paper source. Leading
    // blanks are skipped, so the reset after them still opens the job. A reset after another
    // command opens nothing, so that job may end anywhere.
    ExpectVerdicts(false, {
        {"reset, page, reset", esc + "E" + "Page\f" + esc + "E", "whole"},
        {"reset, then a page ended by a form feed", esc + "E" + "Page\f", "whole"},
        {"reset, then a page ejected", esc + "E" + "Page" + esc + "&l0H", "whole"},
        {"reset, then raster graphics ended", esc + "E" + esc + "*r1A" + esc + "*b2W" + "ab" + esc + "*rC", "whole"},
        {"reset, then raster graphics ended, combined", esc + "E" + esc + "*r1A" + esc + "*b0W" + esc + "*r0b1C", "whole"},
        {"reset, cut inside the text", esc + "E" + "Page\fHello wor", kNoReset},
        {"reset, cut between two commands", esc + "E" + "Page\f" + esc + "*p150x300Y" + esc + "(s1p12v", kNoReset},
        {"reset, cut inside an escape sequence", esc + "E" + "Page\f" + esc, kNoReset},
        {"reset, cut after raster graphics started", esc + "E" + esc + "*r1A" + esc + "*b2W" + "ab", kNoReset},
        {"another paper source is no eject", esc + "E" + "Page" + esc + "&l1H", kNoReset},
        {"blanks before the opening reset", "\r\n" + esc + "E" + "Page", kNoReset},
        {"trailer after the closing reset", esc + "E" + "Page\f" + esc + "E" + std::string("\x04\x1a\0 \r\n", 6), "whole"},
        {"text after the closing reset", esc + "E" + "Page\f" + esc + "E" + "x", kNoReset},
        {"a job-start escape ends the job", esc + "E" + "Page" + uel + "@PJL", "whole"},
        {"hand-written, ending between commands", "Hello" + esc + "*p30X", "whole"},
        {"a reset that is not the first command", esc + "&l0O" + esc + "E" + "Page", "whole"},
        {"framed, ending in its job-start escape", esc + "E" + "Page\f" + esc + "E" + uel, "whole", true},
        {"framed, without it", esc + "E" + "Page\f" + esc + "E", kNoUel, true},
        {"framed, without a reset either", "Page\f", kNoUel, true},
        {"framed, cut inside a raster row", esc + "E" + esc + "*b5W" + "ab", "inside a data transfer", true},
    });
}

// PCL XL, little-endian unless the header starts with '('.
std::string XlSession(const std::string& pages, char binding = ')') {
    // The first byte names the byte order the session's values are read in: ')' by default, '(' in
    // the big-endian cases.
    std::string xl = std::string(1, binding) + " HP-PCL XL;2;0\r\n";
    xl += std::string("\xd1\x58\x02\x58\x02\xf8\x89", 7);          // UnitsPerMeasure 600 600
    xl += std::string("\xc0\x00\xf8\x86\xc0\x00\xf8\x8f\x41", 9);  // Measure, ErrorReport, BeginSession
    xl += std::string("\xc0\x00\xf8\x88\xc0\x01\xf8\x82\x48", 9);  // OpenDataSource
    return xl + pages;
}
const std::string kBeginPage("\xc0\x00\xf8\x28\xc0\x02\xf8\x25\x43", 9);  // Orientation, MediaSize A4, BeginPage
const std::string kEnd("\x44\x49\x42", 3);                               // EndPage, CloseDataSource, EndSession

TEST(CutShort, PclXlEndingBeforeItsSessionEndsIsCutShort) {
    // A ubyte array of 3 elements, then ReadImage-style data of 6 bytes.
    const std::string array("\xc8\xc0\x03\x01\x02\x03\xf8\x63", 8);
    // The same six bytes of data with the length field written in the two byte orders; each
    // session's binding decides which one reads correctly.
    const std::string dataLittle = std::string("\xb1\xfa\x06\x00\x00\x00", 6) + "abcdef";
    const std::string dataBig = std::string("\xb1\xfa\x00\x00\x00\x06", 6) + "abcdef";
    const char* kInside = "inside a PCL XL operator or its data";
    // The substr cases cut mid-structure: 9 bytes of the data keep the length field and 3 of the 6
    // data bytes. In the last case the page and data source are closed, and attributes follow with
    // no operator after them.
    ExpectVerdicts(true, {
        {"whole session", XlSession(kBeginPage + array + dataLittle + kEnd), "whole"},
        {"whole, big-endian", XlSession(kBeginPage + array + dataBig + kEnd, '('), "whole"},
        {"whole, then a job-start escape", XlSession(kBeginPage + kEnd) + "\x1b%-12345X", "whole"},
        {"no data at all", "", "whole"},
        {"inside the stream header", ") HP-PCL XL;2", "inside the PCL XL stream header"},
        {"inside a page", XlSession(kBeginPage), "before its PCL XL session ends"},
        {"page ended, session not", XlSession(kBeginPage + "\x44"), "before its PCL XL session ends"},
        {"job-start escape inside a page", XlSession(kBeginPage) + "\x1b%-12345X", "before its PCL XL session ends"},
        {"inside a value", XlSession(kBeginPage + "\xd1\x58"), kInside},
        {"inside an array", XlSession(kBeginPage + array.substr(0, 4)), kInside},
        {"inside data", XlSession(kBeginPage + array + dataLittle.substr(0, 9)), kInside},
        {"inside data, big-endian", XlSession(kBeginPage + array + dataBig.substr(0, 9), '('), kInside},
        {"attributes without their operator", XlSession(kBeginPage + kEnd.substr(0, 2) + std::string("\xc0\x00\xf8\x28", 4)),
         "inside a PCL XL operator"},
    });
}

}  // namespace

namespace {

// Counts the trailer bytes found after the job's closing mark; data is never framed here.
unsigned long Trailer(bool pclXl, const std::string& data, bool byteByByte) {
    const CutShortCheck check = Fed(pclXl, false, data, byteByByte);
    return CutShortTrailer(&check);
}

// What a program that prints to a file adds after the job (^D, ^Z, NULs,
// blanks) is counted only after the mark that closed the job or its page:
// before it, and inside data, the same bytes belong to the page.
TEST(CutShort, TrailerBytesAreCountedOnlyAfterTheJobsClosingMark) {
    const std::string esc = "\x1b";
    const std::string xlWhole = XlSession(kBeginPage + kEnd);
    struct Case {
        const char* name;
        bool pclXl;
        std::string data;
        // The expected count of trailing bytes; 0 where the bytes belong to the page or are
        // followed by more data.
        unsigned long trailer;
        // Defaults to "whole", so only the cases that end early name a reason.
        const char* verdict = "whole";
    };
    const Case cases[] = {
        {"^D after the closing reset", false, esc + "E" + "Page\f" + esc + "E" + "\x04", 1},
        {"blanks, ^Z and NULs", false, esc + "E" + "Page\f" + esc + "E" + std::string("\r\n\x1a\0\0", 5), 5},
        {"^D after a form feed", false, "Page\f\x04", 1},
        {"^D after raster graphics ended", false, esc + "*rC" + "\x04", 1},
        {"^D on the page", false, "Page\x04", 0},
        {"^D, then text", false, esc + "E" + "Page\f" + esc + "E" + "\x04x", 0, "before its closing printer reset"},
        {"^D inside raster data", false, esc + "E" + "Page\f" + esc + "*b2W" + "\x04\x04", 0,
         "before its closing printer reset"},
        {"nothing after the closing reset", false, esc + "E" + "Page\f" + esc + "E", 0},
        {"PCL XL: ^D after the session", true, xlWhole + "\x04", 1},
        {"PCL XL: blanks and ^Z after the session", true, xlWhole + "\r\n\x1a", 3},
        {"PCL XL: an operator after them", true, xlWhole + "\x04\x41", 0, "before its PCL XL session ends"},
        {"PCL XL: blanks inside a page", true, XlSession(kBeginPage + "\r\n"), 0, "before its PCL XL session ends"},
    };
    // Each case checks the count in both feeding modes and the verdict byte by byte, so a trailer
    // never changes a whole verdict while data after it still does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Trailer(c.pclXl, c.data, false), c.trailer);
        EXPECT_EQ(Trailer(c.pclXl, c.data, true), c.trailer);
        EXPECT_EQ(Verdict(c.pclXl, false, c.data, true), c.verdict);
    }
}

}  // namespace
