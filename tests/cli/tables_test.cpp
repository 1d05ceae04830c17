// The name tables and the decimal reading behind -t, -c, -b, -x, -y and -q.
#include "cli/option_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(LookupTiffCompression, MatchesEveryNameInAnyCaseAndFallsBackToJpeg) {
    struct Case { const char* name; int code; };
    const Case cases[] = {
        {"NONE", 0}, {"lzw", 1}, {"Jpg", 2}, {"jpeg", 2}, {"PackBits", 3}, {"g4", 4}, {"G3", 5}, {"rle", 6},
        {"LZ77", 2}, {"", 2}, {" lzw", 2}, {"G", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::LookupTiffCompression(c.name), c.code) << c.name;
}

TEST(OptionTable, HoldsExactlyTheOptionLetters) {
    const std::string letters = "iogd#svtxyqbcmw?h";
    for (char letter : letters) EXPECT_NE(cli::FindOption(letter), nullptr) << letter;
    EXPECT_EQ(cli::OptionTable().size(), letters.size());
    for (char letter : std::string("IOGTXHaefjklnpruz-\" \t")) EXPECT_EQ(cli::FindOption(letter), nullptr) << letter;
}

}  // namespace
