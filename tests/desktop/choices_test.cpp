// The desktop's side of the engine's choices: the colours texts, the log
// file names and the Save As filters.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "choice_texts.h"
#include "desktop_log.h"
#include "save_as.h"
#include "test_files.h"

using namespace desktop;
using testsupport::TempDir;
using testsupport::WriteFile;

// Case is ignored, but the whole text, bit count included, must match. "256 Grayscale" alone and
// the empty string both fall back to 24, while "16 Grayscale (4bits)" gives 3 and "16 colorized
// (4bits)" gives 4.
TEST(ColorChoices, TheColoursTextDecidesTheCodeWithoutRegardToCase) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"256 GRAYSCALE (8bits)", 7}, {"256 grayscale (8BITS)", 7}, {"256 Colorized (8bits)", 8},
        {"16 colorized (4bits)", 4},  {"16 Grayscale (4bits)", 3},  {"2 Black/White (1bits)", 1},
        {"High Color (24bits)", 24},  {"256 Grayscale", 24},  // any other text is 24-bit colour
        {"", 24},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorDepthOfText(c.text), c.code) << c.text;
}

// The desktop program runs in the user's locale. In a Turkish one, tolower('I')
// is 'I', which must not keep an upper-case colours text from matching.
TEST(ColorChoices, AnUpperCaseTextMatchesInATurkishLocale) {
    TempDir scratch;
    ASSERT_TRUE(std::filesystem::is_directory(scratch.path));
    const std::string folder = scratch.path.substr(0, scratch.path.size() - 1);  // without its final '/'
    // localedef builds the Turkish locale into the scratch folder, and LOCPATH points the C
    // library there. A failed build leads to the skip below.
    const std::string build = "localedef -i tr_TR -f UTF-8 " + folder + "/tr_TR.UTF-8 >/dev/null 2>&1";
    const bool built = std::system(build.c_str()) == 0;
    setenv("LOCPATH", folder.c_str(), 1);
    const bool turkish = built && std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
    // The text is evaluated while the Turkish locale is active. The C locale is restored before
    // GTEST_SKIP or EXPECT_EQ, so later tests run in "C".
    const int code = turkish ? ColorDepthOfText("2 BLACK/WHITE (1BITS)") : 0;
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    if (!turkish) GTEST_SKIP() << "no Turkish locale could be built (the locales package is missing)";
    EXPECT_EQ(code, 1);
}

TEST(DesktopLogs, FileNamesFollowTheLogAndTheEdition) {
    const engine::LocalTime april1{2015, 4, 1, 9, 5, 7};
    // Month and day are zero-padded, so 4 and 1 become "04" and "01". The time of day does not
    // appear in the name.
    EXPECT_EQ(DesktopLogFileName(DesktopLog::Conversion, april1, Edition::Image), "morapix_2015_04_01.log");
    EXPECT_EQ(DesktopLogFileName(DesktopLog::Conversion, april1, Edition::TiffOnly), "moraquin_2015_04_01.log");
    // The Monitor log's name is the same for both editions, while the conversion log's prefix
    // depends on the edition.
    EXPECT_EQ(DesktopLogFileName(DesktopLog::Monitor, april1, Edition::Image), "Monitor_2015_04_01.log");
    EXPECT_EQ(DesktopLogFileName(DesktopLog::Monitor, april1, Edition::TiffOnly), "Monitor_2015_04_01.log");
}

TEST(SaveAsFilters, EachFormatHasItsOwn) {
    struct Case {
        RendixFormat format;
        const char* filter;
    };
    const Case cases[] = {
        {RENDIX_FORMAT_BMP, "BMP File(*.bmp)|*.bmp||"},   {RENDIX_FORMAT_EMF, "EMF File(*.emf)|*.emf||"},
        {RENDIX_FORMAT_WMF, "WMF File(*.wmf)|*.wmf||"},   {RENDIX_FORMAT_JPEG, "JPEG File(*.jpg)|*.jpg||"},
        {RENDIX_FORMAT_PNG, "PNG File(*.png)|*.png||"},   {RENDIX_FORMAT_GIF, "GIF File(*.gif)|*.gif||"},
        {RENDIX_FORMAT_TIFF, "TIFF File(*.tif)|*.tif||"}, {RENDIX_FORMAT_PCX, "PCX File(*.pcx)|*.pcx||"},
        {static_cast<RendixFormat>(9), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveAsFilter(c.format), c.filter) << c.format;
}
