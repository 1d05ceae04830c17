// The word-level steps of the scanner, each on its own.
#include "cli/scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cli::ValueRead;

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
    struct Case { const char* text; bool result; const char* rest; };
    const Case cases[] = {
        {"", false, ""},
        {"-", false, ""},                   // a lone "-" is ignored
        {"-d", true, "-d"},
        {"--x 300", true, "--x 300"},
        {"- -d", true, "- -d"},
        {"a.pcl -d", false, "-d"},
        {"a.pcl   b.pcl", false, "b.pcl"},
        {"a.pcl", false, ""},
        {"\"x -d", false, "-d"},            // a stray quote is a bare word
        {"a\tb -d", false, "-d"},           // a tab does not end a word
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(cli::FindNextOption(text), c.result) << "text: '" << c.text << "'";
        EXPECT_EQ(text, c.rest) << "text: '" << c.text << "'";
    }
}

TEST(ReadFlagOption, SetsOnlyALetterStandingAlone) {
    struct Case { const char* text; bool result; const char* rest; };
    const Case cases[] = {
        {"d", true, ""},
        {"d   -x 3", true, "-x 3"},
        {"dv -x 3", false, "-x 3"},         // glued flags: the word is skipped
        {"dv", false, ""},
        {"d\t-x 3", false, "3"},            // glued by a tab
        {"", false, ""},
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
    struct Case { std::string text; ValueRead result; std::string rest; std::string value; };
    const Case cases[] = {
        {"x 300", ValueRead::Read, "", "300"},
        {"x   300   -y 2", ValueRead::Read, "-y 2", "300"},
        {"x300 -d", ValueRead::Refused, "-d", "kept"},              // glued value
        {"x", ValueRead::Refused, "", "kept"},                      // option ends the text
        {"x -y 200", ValueRead::Refused, "-y 200", "kept"},         // next option is not a value
        {"x -", ValueRead::Refused, "-", "kept"},
        {"o \"/tmp/out dir\" -d", ValueRead::Read, "\" -d", "/tmp/out dir"},
        {"o \"  lead\"", ValueRead::Read, "\"", "  lead"},          // blanks after the quote stay
        {"o \"/tmp/out dir -i a.pcl", ValueRead::Read, "", "/tmp/out dir -i a.pcl"},
        {"o \"\" -d", ValueRead::Refused, "\" -d", "kept"},         // empty quoted value
        {"o \"-d x\"", ValueRead::Refused, "-d x\"", "kept"},       // "-" refused inside quotes too
        {"o \"", ValueRead::Refused, "", "kept"},
        {"o \"C:\\dir\\\" -d", ValueRead::Read, "\" -d", "C:\\dir\\"},  // no escape character
        {"o a\\\"b c", ValueRead::Read, "c", "a\\\"b"},             // quote inside a plain value
        {"o \"a b\"x -d", ValueRead::Read, "\"x -d", "a b"},
        {"o\ta b", ValueRead::Refused, "b", "kept"},                // a tab glues
        {"i " + longest, ValueRead::Read, "", longest},
        {"i " + tooLong + " -d", ValueRead::TooLong, "-d", "kept"},
        {"i " + tooLongQuoted, ValueRead::TooLong, "\" -d", "kept"},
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
