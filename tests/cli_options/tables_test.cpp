// The name tables and the decimal reading behind -t, -c, -b, -x, -y and -q.
#include "cli/option_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The cases pin the reading rules. Leading whitespace is skipped and one sign is taken. Reading
// stops at the first non-digit, so "1 2" gives 1 and " - 5" gives 0, because a blank after the
// sign ends it. Values beyond the int range clamp to INT_MAX or INT_MIN instead of wrapping.
TEST(DecimalValue, ReadsLikeTheCRuntimeWithoutOverflow) {
    struct Case { const char* text; int value; };
    const Case cases[] = {
        {"300", 300}, {"007", 7}, {"  42", 42}, {"\t\n\v\f\r 7", 7}, {"+5", 5}, {"-5", -5},
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"-", 0}, {" - 5", 0}, {"1 2", 1},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX}, {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX}, {"-99999999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::DecimalValue(c.text), c.value) << "'" << c.text << "'";
}

// Names match regardless of case but must match whole. " lzw", the prefix "G", an unknown name and
// the empty string all fall back to 2, the code also given for "jpg" and "jpeg".
TEST(LookupTiffCompression, MatchesEveryNameInAnyCaseAndFallsBackToJpeg) {
    struct Case { const char* name; int code; };
    const Case cases[] = {
        {"NONE", 0}, {"lzw", 1}, {"Jpg", 2}, {"jpeg", 2}, {"PackBits", 3}, {"g4", 4}, {"G3", 5}, {"rle", 6},
        {"LZ77", 2}, {"", 2}, {" lzw", 2}, {"G", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::LookupTiffCompression(c.name), c.code) << c.name;
}

TEST(OptionTable, HoldsExactlyTheOptionLetters) {
    const std::string letters = "iogd#svtxyqbcmw?";
    for (char letter : letters) EXPECT_NE(cli::FindOption(letter), nullptr) << letter;
    EXPECT_EQ(cli::OptionTable().size(), letters.size());
    // Lookup is case-sensitive: 'I', 'O', 'G', 'T' and 'X' are absent although their lower-case
    // forms are present.
    for (char letter : std::string("IOGTXaefhjklnpruz-\" \t")) EXPECT_EQ(cli::FindOption(letter), nullptr) << letter;
}

}  // namespace
