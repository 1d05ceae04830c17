// The name tables and the decimal reading behind -t, -c, -b, -x, -y and -q.
#include "cli/option_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Names match in any letter case, but blanks are not trimmed, so " lzw" is unknown.
TEST(LookupTiffCompression, MatchesEveryNameInAnyCaseAndNothingElse) {
    struct Case { const char* name; bool known; int code; };
    const Case cases[] = {
        {"NONE", true, 0}, {"lzw", true, 1}, {"Jpg", true, 2}, {"jpeg", true, 2}, {"PackBits", true, 3},
        {"g4", true, 4}, {"G3", true, 5}, {"rle", true, 6},
        {"LZ77", false, 0}, {"", false, 0}, {" lzw", false, 0}, {"G", false, 0}, {"zip", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at Rle means a lookup that reports a known name without writing a code fails
        // every known case except rle; for unknown names the code is not checked.
        engine::CommandLineCompression code = engine::CommandLineCompression_Rle;
        EXPECT_EQ(cli::LookupTiffCompression(c.name, code), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
}

TEST(LookupImageType, TakesTheFormatNamesAndTheNamesUsersMeanByThem) {
    struct Case { const char* name; int code; };  // 0: no type name
    const Case cases[] = {
        {"bmp", RENDIX_FORMAT_BMP}, {"EMF", RENDIX_FORMAT_EMF}, {"Wmf", RENDIX_FORMAT_WMF}, {"jpg", RENDIX_FORMAT_JPEG},
        {"JPEG", RENDIX_FORMAT_JPEG}, {"png", RENDIX_FORMAT_PNG}, {"gif", RENDIX_FORMAT_GIF}, {"PCX", RENDIX_FORMAT_PCX},
        {"tif", RENDIX_FORMAT_TIFF}, {"tiff", RENDIX_FORMAT_TIFF},
        {"webp", 0}, {"", 0}, {"jpe", 0}, {" png", 0}, {"tiff ", 0},
    };
    for (const Case& c : cases) {
        const engine::OutputFormat* format = cli::LookupImageType(c.name);
        // A null result, meaning an unknown name, is compared as 0. Names are not trimmed, so "
        // png" and "tiff " are unknown.
        EXPECT_EQ(format ? static_cast<int>(format->code) : 0, c.code) << c.name;
    }
}

// Surrounding white space, tabs and newlines included, is accepted. Values too large for an int
// saturate at INT_MAX or INT_MIN instead of failing; hex, exponents, decimals and a second sign
// are refused.
TEST(ReadWholeNumber, TakesSignedDigitsWithWhiteSpaceAroundAndNothingElse) {
    struct Case { const char* text; bool number; int value; };
    const Case cases[] = {
        {"300", true, 300}, {"+300", true, 300}, {"-5", true, -5}, {" 8 ", true, 8}, {"\t42\n", true, 42},
        {"007", true, 7}, {"99999999999999999999", true, INT_MAX}, {"-99999999999999999999", true, INT_MIN},
        {"", false, 0}, {" ", false, 0}, {"+", false, 0}, {"abc", false, 0}, {"3e2", false, 0}, {"300dpi", false, 0},
        {"1.5", false, 0}, {"1 2", false, 0}, {"--1", false, 0}, {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        // The sentinel 12345 shows that a failed read leaves the output untouched.
        int value = 12345;
        EXPECT_EQ(cli::ReadWholeNumber(c.text, value), c.number) << c.text;
        EXPECT_EQ(value, c.number ? c.value : 12345) << c.text;
    }
}

TEST(OptionTable, HoldsExactlyTheOptionLetters) {
    const std::string letters = "iogd#svtxyqbcmw?h";
    for (char letter : letters) EXPECT_NE(cli::FindOption(letter), nullptr) << letter;
    // Checking the size as well as each letter proves the table has no entries beyond these 17.
    EXPECT_EQ(cli::OptionTable().size(), letters.size());
    // Letters are case-sensitive, and quote, blank, tab and "-" are never option letters.
    for (char letter : std::string("IOGTXHaefjklnpruz-\" \t")) EXPECT_EQ(cli::FindOption(letter), nullptr) << letter;
}

}  // namespace
