// Whole command lines through the scanner and its option table.
#include "cli/options.h"

#include <gtest/gtest.h>

#include "message_recorder.h"

#include <string>
#include <vector>

#include "platform/message.h"
#include "print_options.h"

namespace {

using cli::CommandLineOptions;
using cli::InputArguments;

// What a command line should leave behind, as changes to the defaults.
struct Expected {
    CommandLineOptions options;
    InputArguments inputs;
    int helpRequests = 0;
};

struct Case {
    const char* line;
    void (*expect)(Expected&);
};

void ExpectParsed(const Case& c) {
    Expected expected;
    c.expect(expected);
    const cli::ParseOutcome outcome = cli::ParseCommandLine(c.line);
    EXPECT_EQ(outcome.result, cli::ParseResult::Parsed) << c.line;
    EXPECT_EQ(outcome.options, expected.options) << c.line;
    EXPECT_EQ(outcome.inputArguments, expected.inputs) << c.line;
    EXPECT_EQ(outcome.helpRequests, expected.helpRequests) << c.line;
    EXPECT_TRUE(outcome.errors.empty()) << c.line;
}

TEST(ParseCommandLine, ReadsWordsQuotesAndRefusals) {
    const Case cases[] = {
        {"-x 300 -y 200 -q 90", [](Expected& e) { e.options.xDpi = 300; e.options.yDpi = 200; e.options.quality = 90; }},
        {"-o \"/tmp/out dir\" -i a.pcl", [](Expected& e) { e.options.outputFolder = "/tmp/out dir"; e.inputs = {"a.pcl"}; }},
        {"-o /tmp/out -i a.pcl", [](Expected& e) { e.options.outputFolder = "/tmp/out"; e.inputs = {"a.pcl"}; }},
        // glued forms are skipped whole
        {"-x300", [](Expected&) {}},
        {"-sv", [](Expected&) {}},
        {"-sv -d", [](Expected& e) { e.options.includeSubfolders = 1; }},
        {"-x\t300", [](Expected&) {}},
        // a value starting with "-" is refused and read as the next option
        {"-x -y 200", [](Expected& e) { e.options.yDpi = 200; }},
        {"-x -5", [](Expected&) {}},
        {"-o \"-d x\"", [](Expected& e) { e.options.includeSubfolders = 1; }},
        {"-i", [](Expected&) {}},
        {"-i a.pcl -i", [](Expected& e) { e.inputs = {"a.pcl"}; }},
        // an unclosed quote takes the rest of the line
        {"-o \"/tmp/out dir -i a.pcl", [](Expected& e) { e.options.outputFolder = "/tmp/out dir -i a.pcl"; }},
        // an empty quoted value is refused and the old value stays
        {"-o /a -o \"\" -d", [](Expected& e) { e.options.outputFolder = "/a"; e.options.includeSubfolders = 1; }},
        // a backslash before the closing quote is kept, and what follows is read
        {"-i \"C:\\in dir\\\" -o \"/tmp/o\\\" -w", [](Expected& e) {
             e.inputs = {"C:\\in dir\\"}; e.options.outputFolder = "/tmp/o\\"; e.options.overwriteExisting = 1; }},
        {"-o \"/a b\"x -d", [](Expected& e) { e.options.outputFolder = "/a b"; e.options.includeSubfolders = 1; }},
        // letters are case-sensitive; unknown letters skip their word, the value is a bare word
        {"-T jpg", [](Expected&) {}},
        {"-X 300 -D", [](Expected&) {}},
        {"--x 300", [](Expected&) {}},
        {"-z -d", [](Expected& e) { e.options.includeSubfolders = 1; }},
        // bare words and a lone "-" set nothing
        {"a.pcl b.pcl \"c d\"", [](Expected&) {}},
        {"-", [](Expected&) {}},
        {"- -d", [](Expected& e) { e.options.includeSubfolders = 1; }},
        // later options override earlier ones; -i appends
        {"-t jpg -t tiff", [](Expected&) {}},
        {"-o /a -o /b -x 100 -x 200", [](Expected& e) { e.options.outputFolder = "/b"; e.options.xDpi = 200; }},
        {"-i a -i b -i a", [](Expected& e) { e.inputs = {"a", "b", "a"}; }},
        {"-i \"a\tb.pcl\" -i c\td.pcl", [](Expected& e) { e.inputs = {"a\tb.pcl", "c\td.pcl"}; }},
        // flags
        {"-d -# -s -v -m -w -d", [](Expected& e) {
             auto& o = e.options;
             o.includeSubfolders = o.keepFolderStructure = o.deleteSource = 1;
             o.openOutputFolder = o.multiPage = o.overwriteExisting = 1; }},
        // help: counted per -?, and parsing goes on
        {"-?", [](Expected& e) { e.helpRequests = 1; }},
        {"-? -i a.pcl -?", [](Expected& e) { e.helpRequests = 2; e.inputs = {"a.pcl"}; }},
        {"-?x", [](Expected&) {}},
    };
    for (const Case& c : cases) ExpectParsed(c);
}

TEST(ParseCommandLine, LogOption) {
    const Case cases[] = {
        {"-g /var/log/run.log", [](Expected& e) { e.options.logFilePath = "/var/log/run.log"; }},
        {"-g OFF", [](Expected& e) { e.options.logEnabled = 0; }},
        {"-g oFf -g /l.log", [](Expected& e) { e.options.logEnabled = 0; e.options.logFilePath = "/l.log"; }},
        {"-g /l.log -g -d", [](Expected& e) { e.options.includeSubfolders = 1; }},  // refused value empties the path
        {"-g /l.log -g", [](Expected&) {}},
        {"-g /l.log -g \"\"", [](Expected&) {}},
        {"-g /l.log -g300", [](Expected&) {}},  // glued: the value is refused, so the path is emptied
        {"-g \"my logs/run.log\"", [](Expected& e) { e.options.logFilePath = "my logs/run.log"; }},
        {"-g \" off\"", [](Expected& e) { e.options.logFilePath = " off"; }},     // used as read
    };
    for (const Case& c : cases) ExpectParsed(c);
}

TEST(ParseCommandLine, NumbersAreClampedAndReadAsDecimals) {
    const Case cases[] = {
        {"-x 30 -y 9999", [](Expected& e) { e.options.xDpi = 72; e.options.yDpi = 600; }},
        {"-x 9999 -y 30", [](Expected& e) { e.options.xDpi = 600; e.options.yDpi = 72; }},
        {"-x 72 -y 600", [](Expected& e) { e.options.xDpi = 72; e.options.yDpi = 600; }},
        {"-q 0", [](Expected& e) { e.options.quality = 1; }},
        {"-q 250", [](Expected& e) { e.options.quality = 100; }},
        {"-q 1", [](Expected& e) { e.options.quality = 1; }},
        {"-q 100", [](Expected& e) { e.options.quality = 100; }},
        {"-x abc", [](Expected& e) { e.options.xDpi = 72; }},
        {"-x +300", [](Expected& e) { e.options.xDpi = 300; }},
        {"-x 300dpi", [](Expected& e) { e.options.xDpi = 300; }},
        {"-x \"  300  \"", [](Expected& e) { e.options.xDpi = 300; }},
        {"-x 99999999999999999999", [](Expected& e) { e.options.xDpi = 600; }},
        {"-q \" -99999999999999999999\"", [](Expected& e) { e.options.quality = 1; }},
    };
    for (const Case& c : cases) ExpectParsed(c);
}

TEST(ParseCommandLine, ColorDepthCodes) {
    struct DepthCase { const char* line; int depth; };
    const DepthCase cases[] = {
        {"-b 1", 1}, {"-b 3", 3}, {"-b 4", 4}, {"-b 7", 7}, {"-b 8", 8}, {"-b 24", 24},
        {"-b 16", 24}, {"-b 2", 24}, {"-b 0", 24}, {"-b abc", 24}, {"-b 32", 24},
        {"-b \" 8\"", 8},   // the decimal reading skips the blank inside the quotes
        {"-b 8bit", 8},
        {"-b 1 -b 99", 24},
    };
    for (const DepthCase& c : cases)
        EXPECT_EQ(cli::ParseCommandLine(c.line).options.colorDepth, c.depth) << c.line;
}

TEST(ParseCommandLine, TypeAndCompressionValues) {
    struct NameCase { const char* line; int imageFormat; const char* extension; int compression; };
    const NameCase cases[] = {
        {"-t jpg -c packbits", 4, "jpg", 3},
        {"-t \" png \" -c G3", 5, "png", 5},   // -t is trimmed
        {"-t jpeg -c g4", 7, "tif", 4},        // JPEG is no type name
        {"-t Gif -c rle", 6, "gif", 6},
        {"-t bmp -c LZ77", 1, "bmp", 2},
        {"-c \" lzw\"", 7, "tif", 2},          // -c is used as read
        {"-c none -c", 7, "tif", 0},           // a missing value keeps the last one
    };
    for (const NameCase& c : cases) {
        const cli::ParseOutcome outcome = cli::ParseCommandLine(c.line);
        EXPECT_EQ(outcome.options.imageFormat, c.imageFormat) << c.line;
        EXPECT_EQ(outcome.options.outputExtension, c.extension) << c.line;
        EXPECT_EQ(outcome.options.tiffCompression, c.compression) << c.line;
    }
}

TEST(ParseCommandLine, StartsFromTheGivenDefaults) {
    CommandLineOptions defaults;
    defaults.xDpi = 300;
    defaults.outputFolder = "/out";
    const cli::ParseOutcome outcome = cli::ParseCommandLine("-x -y 100 -o", defaults);
    EXPECT_EQ(outcome.options.xDpi, 300);
    EXPECT_EQ(outcome.options.yDpi, 100);
    EXPECT_EQ(outcome.options.outputFolder, "/out");
}

TEST(ParseCommandLine, EmptyTextAsksForHelpOnly) {
    const cli::ParseOutcome outcome = cli::ParseCommandLine("");
    EXPECT_EQ(outcome.result, cli::ParseResult::Empty);
    EXPECT_EQ(outcome.helpRequests, 1);
    EXPECT_EQ(outcome.options, CommandLineOptions{});
    EXPECT_TRUE(outcome.inputArguments.empty());
}

TEST(ParseCommandLine, RefusesOverlongValuesWithAMessage) {
    const std::string longest(cli::kMaxOptionValueLength, 'a');
    const std::string tooLong(cli::kMaxOptionValueLength + 1, 'b');

    cli::ParseOutcome outcome = cli::ParseCommandLine("-o /first -o " + tooLong + " -d");
    EXPECT_EQ(outcome.options.outputFolder, "/first");
    EXPECT_EQ(outcome.options.includeSubfolders, 1);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_NE(outcome.errors[0].find("-o"), std::string::npos);
    EXPECT_NE(outcome.errors[0].find("255"), std::string::npos);

    outcome = cli::ParseCommandLine("-i " + longest + " -i \"" + tooLong + " x\" -i b.pcl");
    EXPECT_EQ(outcome.inputArguments, (InputArguments{longest, "b.pcl"}));
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_NE(outcome.errors[0].find("-i"), std::string::npos);

    // -g falls back to the dated name, as for any refused value
    outcome = cli::ParseCommandLine("-g /l.log -g " + tooLong);
    EXPECT_EQ(outcome.options.logFilePath, "");
    EXPECT_EQ(outcome.options.logEnabled, 1);
    EXPECT_EQ(outcome.errors.size(), 1u);
}

TEST(ParseCommandLine, RefusesAnOverlongCommandLineWhole) {
    std::string atLimit = "-d -i ";
    atLimit += std::string(cli::kMaxOptionValueLength, 'a');
    while (atLimit.size() < cli::kMaxCommandLineLength) atLimit += " x";
    atLimit.resize(cli::kMaxCommandLineLength);
    cli::ParseOutcome outcome = cli::ParseCommandLine(atLimit);
    EXPECT_EQ(outcome.result, cli::ParseResult::Parsed);
    EXPECT_EQ(outcome.options.includeSubfolders, 1);
    EXPECT_EQ(outcome.inputArguments.size(), 1u);

    outcome = cli::ParseCommandLine(atLimit + "x");
    EXPECT_EQ(outcome.result, cli::ParseResult::Refused);
    EXPECT_EQ(outcome.options, CommandLineOptions{});
    EXPECT_TRUE(outcome.inputArguments.empty());
    EXPECT_EQ(outcome.helpRequests, 0);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_NE(outcome.errors[0].find("1023"), std::string::npos);
}

TEST(ReportParseErrors, ShowsEachErrorAsAStopMessage) {
    testsupport::MessageRecorder recorder;
    const std::string tooLong(cli::kMaxOptionValueLength + 1, 'c');
    const cli::ParseOutcome outcome = cli::ParseCommandLine("-o " + tooLong + " -g " + tooLong);
    cli::ReportParseErrors(outcome);
    std::vector<std::string> shown;
    for (const auto& message : recorder.shown) {
        EXPECT_EQ(message.caption, "Pixmora Command Line");
        EXPECT_EQ(message.icon, platform::MessageIcon::Stop);
        shown.push_back(message.text);
    }
    EXPECT_EQ(shown, outcome.errors);
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
