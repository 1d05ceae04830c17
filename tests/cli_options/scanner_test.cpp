// The word-level steps of the scanner, each on its own.
#include "cli/scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cli::kValueRead;
using cli::kValueRefused;
using cli::kValueTooLong;

TEST(TrimBlanks, RemovesOnlySpacesAtBothEnds) {
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"a", "a"},
        {"  a b  ", "a b"},
        {"\ta\t", "\ta\t"},            // tabs are not blanks
        {" \t a \t ", "\t a \t"},
        {"\n", "\n"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        cli::TrimBlanks(text);
        EXPECT_EQ(text, c.expected) << "text: '" << c.text << "'";
    }
}

TEST(FindNextOption, KeepsAnOptionAndDropsOneBareWord) {
    struct Case { const char* text; int result; const char* rest; };
    const Case cases[] = {
        {"", 0, ""},
        {"-", 0, ""},                   // a lone "-" is ignored
        {"-d", 1, "-d"},
        {"--x 300", 1, "--x 300"},
        {"- -d", 1, "- -d"},
        {"a.pcl -d", 0, "-d"},
        {"a.pcl   b.pcl", 0, "b.pcl"},
        {"a.pcl", 0, ""},
        {"\"x -d", 0, "-d"},            // a stray quote is a bare word
        {"a\tb -d", 0, "-d"},           // a tab does not end a word
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(cli::FindNextOption(text), c.result) << "text: '" << c.text << "'";
        EXPECT_EQ(text, c.rest) << "text: '" << c.text << "'";
    }
}

TEST(ReadFlagOption, SetsOnlyALetterStandingAlone) {
    struct Case { const char* text; int result; const char* rest; };
    const Case cases[] = {
        {"d", 1, ""},
        {"d   -x 3", 1, "-x 3"},
        {"dv -x 3", 0, "-x 3"},         // glued flags: the word is skipped
        {"dv", 0, ""},
        {"d\t-x 3", 0, "3"},            // glued by a tab
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(cli::ReadFlagOption(text), c.result) << "text: '" << c.text << "'";
        EXPECT_EQ(text, c.rest) << "text: '" << c.text << "'";
    }
}

TEST(ReadOptionValue, ReadsPlainAndQuotedValuesAndRefusesTheRest) {
    const std::string longest(cli::kMaxOptionValueLength, 'a');
    const std::string tooLong(cli::kMaxOptionValueLength + 1, 'a');
    const std::string tooLongQuoted = "\"" + std::string(200, 'b') + " " + std::string(100, 'c') + "\" -d";
    struct Case { std::string text; int result; std::string rest; std::string value; };
    const Case cases[] = {
        {"x 300", kValueRead, "", "300"},
        {"x   300   -y 2", kValueRead, "-y 2", "300"},
        {"x300 -d", kValueRefused, "-d", "kept"},              // glued value
        {"x", kValueRefused, "", "kept"},                      // option ends the text
        {"x -y 200", kValueRefused, "-y 200", "kept"},         // next option is not a value
        {"x -", kValueRefused, "-", "kept"},
        {"o \"/tmp/out dir\" -d", kValueRead, "\" -d", "/tmp/out dir"},
        {"o \"  lead\"", kValueRead, "\"", "  lead"},          // blanks after the quote stay
        {"o \"/tmp/out dir -i a.pcl", kValueRead, "", "/tmp/out dir -i a.pcl"},
        {"o \"\" -d", kValueRefused, "\" -d", "kept"},         // empty quoted value
        {"o \"-d x\"", kValueRefused, "-d x\"", "kept"},       // "-" refused inside quotes too
        {"o \"", kValueRefused, "", "kept"},
        {"o \"C:\\dir\\\" -d", kValueRead, "\" -d", "C:\\dir\\"},  // no escape character
        {"o a\\\"b c", kValueRead, "c", "a\\\"b"},             // quote inside a plain value
        {"o \"a b\"x -d", kValueRead, "\"x -d", "a b"},
        {"o\ta b", kValueRefused, "b", "kept"},                // a tab glues
        {"i " + longest, kValueRead, "", longest},
        {"i " + tooLong + " -d", kValueTooLong, "-d", "kept"},
        {"i " + tooLongQuoted, kValueTooLong, "\" -d", "kept"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string value = "kept";
        EXPECT_EQ(cli::ReadOptionValue(text, value), c.result) << "text: '" << c.text << "'";
        EXPECT_EQ(text, c.rest) << "text: '" << c.text << "'";
        EXPECT_EQ(value, c.value) << "text: '" << c.text << "'";
    }
}

}  // namespace
