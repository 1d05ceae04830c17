// The top level's checks of a job's data: other file formats are refused, and
// a job whose data ends too early is told apart from a whole one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cut_short.h"
#include "non_print_formats.h"

namespace {

const char* Format(const std::string& data) {
    return NonPrintFormat(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

TEST(NonPrintFormat, NamesOtherFormatsAndLetsPrintDataAndLookalikesPass) {
    const std::string bmpHeader = std::string("BM\x36\x00\x0c\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00", 18);
    struct Case {
        std::string data;
        const char* format;  // nullptr: may be print data
    };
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
            ASSERT_NE(format, nullptr);
            EXPECT_STREQ(format, c.format);
        }
    }
}

TEST(NonPrintFormat, PjlLanguagesOutsideThePclFamilyAreRefused) {
    for (const char* language : {"POSTSCRIPT", "pdf", "ESCP"}) EXPECT_TRUE(IsNonPrintLanguage(language)) << language;
    for (const char* language : {"auto", "AUTO", "PCL", "pclxl", "PCL3GUI", ""})
        EXPECT_FALSE(IsNonPrintLanguage(language)) << language;
    EXPECT_FALSE(IsNonPrintLanguage(nullptr));
}

// The verdict on data fed in one piece and fed byte by byte must agree: the
// reader hands it over in blocks that can split any command.
std::string Verdict(bool pclXl, const std::string& data, bool byteByByte) {
    CutShortCheck check;
    CutShortStart(&check, pclXl);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (byteByByte) {
        for (std::size_t i = 0; i < data.size(); ++i) CutShortFeed(&check, bytes + i, 1);
    } else {
        CutShortFeed(&check, bytes, data.size());
    }
    const char* reason = CutShortReason(&check);
    return reason ? reason : "whole";
}

struct CutCase {
    const char* name;
    std::string data;
    const char* verdict;
};

void ExpectVerdicts(bool pclXl, const std::vector<CutCase>& cases) {
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Verdict(pclXl, c.data, false), c.verdict);
        EXPECT_EQ(Verdict(pclXl, c.data, true), c.verdict);
    }
}

TEST(CutShort, Pcl5DataEndingInsideADataTransferIsCutShort) {
    const std::string esc = "\x1b";
    const char* kCut = "inside a data transfer";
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

// PCL XL, little-endian unless the header starts with '('.
std::string XlSession(const std::string& pages, char binding = ')') {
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
    const std::string dataLittle = std::string("\xb1\xfa\x06\x00\x00\x00", 6) + "abcdef";
    const std::string dataBig = std::string("\xb1\xfa\x00\x00\x00\x06", 6) + "abcdef";
    const char* kInside = "inside a PCL XL operator or its data";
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
