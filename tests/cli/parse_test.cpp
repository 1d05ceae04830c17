// Whole argument vectors through the scanner and its option table.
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
using Words = std::vector<std::string>;

// What a command line should leave behind, as changes to the defaults.
struct Expected {
    CommandLineOptions options;
    InputArguments inputs;
    int helpRequests = 0;
    Words skipped;  // the words named on standard error, in order
};

struct Case {
    Words words;
    void (*expect)(Expected&);
};

// The word each skipped line names: the text between its first pair of quotes.
Words NamedWords(const std::vector<std::string>& lines) {
    Words named;
    for (const std::string& line : lines) {
        const auto open = line.find('"');
        const auto close = line.find("\": ", open + 1);
        named.push_back(open != std::string::npos && close != std::string::npos ? line.substr(1 + open, close - open - 1)
                                                                : "<unnamed: " + line + ">");
    }
    return named;
}

void ExpectParsed(const Case& c) {
    Expected expected;
    c.expect(expected);
    const cli::ParseOutcome outcome = cli::ParseWords(c.words);
    const std::string shown = testing::PrintToString(c.words);
    EXPECT_EQ(outcome.result, cli::ParseResult::Parsed) << shown;
    EXPECT_EQ(outcome.options, expected.options) << shown;
    EXPECT_EQ(outcome.inputArguments, expected.inputs) << shown;
    EXPECT_EQ(outcome.helpRequests, expected.helpRequests) << shown;
    EXPECT_EQ(NamedWords(outcome.skipped), expected.skipped) << shown;
    for (const std::string& line : outcome.skipped) EXPECT_EQ(line.rfind("Ignored \"", 0), 0u) << line;
}

TEST(ParseWords, ReadsWordsAndNamesEveryWordItSkips) {
    const Case cases[] = {
        {{"-x", "300", "-y", "200", "-q", "90"}, [](Expected& e) { e.options.xDpi = 300; e.options.yDpi = 200; e.options.quality = 90; }},
        {{"-o", "/tmp/out dir", "-i", "a.pcl"}, [](Expected& e) { e.options.outputFolder = "/tmp/out dir"; e.inputs = {"a.pcl"}; }},
        // the shell hands quotes, long values and network-style paths through as they are
        {{"-o", "//srv/share", "-i", "say \"hi\".pcl"}, [](Expected& e) { e.options.outputFolder = "//srv/share"; e.inputs = {"say \"hi\".pcl"}; }},
        {{"-i", std::string(5000, 'p')}, [](Expected& e) { e.inputs = {std::string(5000, 'p')}; }},
        // glued forms are skipped whole
        {{"-x300"}, [](Expected& e) { e.skipped = {"-x300"}; }},
        {{"-sv", "-d"}, [](Expected& e) { e.options.includeSubfolders = 1; e.skipped = {"-sv"}; }},
        {{"-x\t300"}, [](Expected& e) { e.skipped = {"-x\\t300"}; }},
        {{"-x 300"}, [](Expected& e) { e.skipped = {"-x 300"}; }},
        // a value starting with "-" is refused and read as the next option
        {{"-x", "-y", "200"}, [](Expected& e) { e.options.yDpi = 200; e.skipped = {"-x"}; }},
        {{"-x", "-5"}, [](Expected& e) { e.skipped = {"-x", "-5"}; }},
        {{"-o", "-d x"}, [](Expected& e) { e.skipped = {"-o", "-d x"}; }},
        {{"-i"}, [](Expected& e) { e.skipped = {"-i"}; }},
        {{"-i", "a.pcl", "-i"}, [](Expected& e) { e.inputs = {"a.pcl"}; e.skipped = {"-i"}; }},
        // an empty value is refused, taken with its option, and the old value stays
        {{"-o", "/a", "-o", "", "-d"}, [](Expected& e) { e.options.outputFolder = "/a"; e.options.includeSubfolders = 1; e.skipped = {"-o"}; }},
        {{"-o", "/a b", "x", "-d"}, [](Expected& e) { e.options.outputFolder = "/a b"; e.options.includeSubfolders = 1; e.skipped = {"x"}; }},
        // words after an -i value up to the next option are inputs too
        {{"-i", "a.pcl", "b.pcl", "c d.pcl", "-t", "png", "e.pcl"}, [](Expected& e) {
             e.inputs = {"a.pcl", "b.pcl", "c d.pcl"}; e.options.imageFormat = 5; e.options.outputExtension = "png";
             e.skipped = {"e.pcl"}; }},
        {{"-i", "a", "-i", "b", "c", "-i", "a"}, [](Expected& e) { e.inputs = {"a", "b", "c", "a"}; }},
        {{"-i", "a", "", "b"}, [](Expected& e) { e.inputs = {"a", "b"}; e.skipped = {""}; }},
        {{"-i", "a", "-z", "b"}, [](Expected& e) { e.inputs = {"a"}; e.skipped = {"-z", "b"}; }},
        {{"-i", "-d", "b"}, [](Expected& e) { e.options.includeSubfolders = 1; e.skipped = {"-i", "b"}; }},
        {{"-i", "a\tb.pcl", "c\nd.pcl"}, [](Expected& e) { e.inputs = {"a\tb.pcl", "c\nd.pcl"}; }},
        // letters are case-sensitive; unknown letters skip their word, the value is a bare word
        {{"-T", "jpg"}, [](Expected& e) { e.skipped = {"-T", "jpg"}; }},
        {{"-X", "300", "-D"}, [](Expected& e) { e.skipped = {"-X", "300", "-D"}; }},
        {{"--x", "300"}, [](Expected& e) { e.skipped = {"--x", "300"}; }},
        {{"-z", "-d"}, [](Expected& e) { e.options.includeSubfolders = 1; e.skipped = {"-z"}; }},
        // bare words and a lone "-" set nothing
        {{"a.pcl", "b.pcl", "c d"}, [](Expected& e) { e.skipped = {"a.pcl", "b.pcl", "c d"}; }},
        {{"-"}, [](Expected& e) { e.skipped = {"-"}; }},
        {{"-", "-d"}, [](Expected& e) { e.options.includeSubfolders = 1; e.skipped = {"-"}; }},
        // later options override earlier ones
        {{"-t", "jpg", "-t", "tiff"}, [](Expected&) {}},
        {{"-o", "/a", "-o", "/b", "-x", "100", "-x", "200"}, [](Expected& e) { e.options.outputFolder = "/b"; e.options.xDpi = 200; }},
        // flags
        {{"-d", "-#", "-s", "-v", "-m", "-w", "-d"}, [](Expected& e) {
             auto& o = e.options;
             o.includeSubfolders = o.keepFolderStructure = o.deleteSource = 1;
             o.openOutputFolder = o.multiPage = o.overwriteExisting = 1; }},
        // help: counted per request, and parsing goes on
        {{"-?"}, [](Expected& e) { e.helpRequests = 1; }},
        {{"-h"}, [](Expected& e) { e.helpRequests = 1; }},
        {{"--help"}, [](Expected& e) { e.helpRequests = 1; }},
        {{"-?", "-i", "a.pcl", "-h"}, [](Expected& e) { e.helpRequests = 2; e.inputs = {"a.pcl"}; }},
        {{"-?x", "--helpme"}, [](Expected& e) { e.skipped = {"-?x", "--helpme"}; }},
    };
    for (const Case& c : cases) ExpectParsed(c);
}

TEST(ParseWords, LogOption) {
    const Case cases[] = {
        {{"-g", "/var/log/run.log"}, [](Expected& e) { e.options.logFilePath = "/var/log/run.log"; }},
        {{"-g", "OFF"}, [](Expected& e) { e.options.logEnabled = 0; }},
        {{"-g", "oFf", "-g", "/l.log"}, [](Expected& e) { e.options.logEnabled = 0; e.options.logFilePath = "/l.log"; }},
        // a refused value empties the path: the dated name
        {{"-g", "/l.log", "-g", "-d"}, [](Expected& e) { e.options.includeSubfolders = 1; e.skipped = {"-g"}; }},
        {{"-g", "/l.log", "-g"}, [](Expected& e) { e.skipped = {"-g"}; }},
        {{"-g", "/l.log", "-g", ""}, [](Expected& e) { e.skipped = {"-g"}; }},
        {{"-g", "/l.log", "-g300"}, [](Expected& e) { e.skipped = {"-g300"}; }},
        {{"-g", "my logs/run.log"}, [](Expected& e) { e.options.logFilePath = "my logs/run.log"; }},
        {{"-g", " off"}, [](Expected& e) { e.options.logFilePath = " off"; }},  // used as read
    };
    for (const Case& c : cases) ExpectParsed(c);
}

TEST(ParseWords, NumbersAreClampedAndReadAsDecimals) {
    const Case cases[] = {
        {{"-x", "30", "-y", "9999"}, [](Expected& e) { e.options.xDpi = 72; e.options.yDpi = 600; }},
        {{"-x", "9999", "-y", "30"}, [](Expected& e) { e.options.xDpi = 600; e.options.yDpi = 72; }},
        {{"-x", "72", "-y", "600"}, [](Expected& e) { e.options.xDpi = 72; e.options.yDpi = 600; }},
        {{"-q", "0"}, [](Expected& e) { e.options.quality = 1; }},
        {{"-q", "250"}, [](Expected& e) { e.options.quality = 100; }},
        {{"-q", "1"}, [](Expected& e) { e.options.quality = 1; }},
        {{"-q", "100"}, [](Expected& e) { e.options.quality = 100; }},
        {{"-x", "abc"}, [](Expected& e) { e.options.xDpi = 72; }},
        {{"-x", "+300"}, [](Expected& e) { e.options.xDpi = 300; }},
        {{"-x", "300dpi"}, [](Expected& e) { e.options.xDpi = 300; }},
        {{"-x", "  300  "}, [](Expected& e) { e.options.xDpi = 300; }},
        {{"-x", "99999999999999999999"}, [](Expected& e) { e.options.xDpi = 600; }},
        {{"-q", " -99999999999999999999"}, [](Expected& e) { e.options.quality = 1; }},
    };
    for (const Case& c : cases) ExpectParsed(c);
}

TEST(ParseWords, ColorDepthCodes) {
    struct DepthCase { Words words; int depth; };
    const DepthCase cases[] = {
        {{"-b", "1"}, 1}, {{"-b", "3"}, 3}, {{"-b", "4"}, 4}, {{"-b", "7"}, 7}, {{"-b", "8"}, 8},
        {{"-b", "24"}, 24}, {{"-b", "16"}, 24}, {{"-b", "2"}, 24}, {{"-b", "0"}, 24}, {{"-b", "abc"}, 24},
        {{"-b", "32"}, 24},
        {{"-b", " 8"}, 8},  // the decimal reading skips the blank
        {{"-b", "8bit"}, 8},
        {{"-b", "1", "-b", "99"}, 24},
    };
    for (const DepthCase& c : cases)
        EXPECT_EQ(cli::ParseWords(c.words).options.colorDepth, c.depth) << testing::PrintToString(c.words);
}

TEST(ParseWords, TypeAndCompressionValues) {
    struct NameCase { Words words; int imageFormat; const char* extension; int compression; };
    const NameCase cases[] = {
        {{"-t", "jpg", "-c", "packbits"}, 4, "jpg", 3},
        {{"-t", " png ", "-c", "G3"}, 5, "png", 5},  // -t is trimmed
        {{"-t", "jpeg", "-c", "g4"}, 7, "tif", 4},   // JPEG is no type name
        {{"-t", "Gif", "-c", "rle"}, 6, "gif", 6},
        {{"-t", "bmp", "-c", "LZ77"}, 1, "bmp", 2},
        {{"-c", " lzw"}, 7, "tif", 2},               // -c is used as read
        {{"-c", "none", "-c"}, 7, "tif", 0},         // a missing value keeps the last one
    };
    for (const NameCase& c : cases) {
        const cli::ParseOutcome outcome = cli::ParseWords(c.words);
        const std::string shown = testing::PrintToString(c.words);
        EXPECT_EQ(outcome.options.imageFormat, c.imageFormat) << shown;
        EXPECT_EQ(outcome.options.outputExtension, c.extension) << shown;
        EXPECT_EQ(outcome.options.tiffCompression, c.compression) << shown;
    }
}

TEST(ParseWords, StartsFromTheGivenDefaults) {
    CommandLineOptions defaults;
    defaults.xDpi = 300;
    defaults.outputFolder = "/out";
    const cli::ParseOutcome outcome = cli::ParseWords(Words{"-x", "-y", "100", "-o"}, defaults);
    EXPECT_EQ(outcome.options.xDpi, 300);
    EXPECT_EQ(outcome.options.yDpi, 100);
    EXPECT_EQ(outcome.options.outputFolder, "/out");
}

TEST(ParseArguments, NoWordsAskForHelpOnlyAndTheProgramNameIsNoWord) {
    const char* alone[] = {"morapixcli", nullptr};
    cli::ParseOutcome outcome = cli::ParseArguments(1, alone);
    EXPECT_EQ(outcome.result, cli::ParseResult::Empty);
    EXPECT_EQ(outcome.helpRequests, 1);
    EXPECT_EQ(outcome.options, CommandLineOptions{});
    EXPECT_TRUE(outcome.inputArguments.empty());

    const char* named[] = {"-i", "-i", "a.pcl", "b.pcl", nullptr};
    outcome = cli::ParseArguments(4, named);
    EXPECT_EQ(outcome.result, cli::ParseResult::Parsed);
    EXPECT_EQ(outcome.inputArguments, (InputArguments{"a.pcl", "b.pcl"}));
    EXPECT_EQ(outcome.helpRequests, 0);
}

TEST(ReportSkippedWords, ShowsEachLineAsAStopMessage) {
    testsupport::MessageRecorder recorder;
    const cli::ParseOutcome outcome = cli::ParseWords(Words{"report.pcl", "-x300", "-i", "a.pcl"});
    cli::ReportSkippedWords(outcome);
    std::vector<std::string> shown;
    for (const auto& message : recorder.shown) {
        EXPECT_EQ(message.caption, "Pixmora Command Line");
        EXPECT_EQ(message.icon, platform::MessageIcon::Stop);
        shown.push_back(message.text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Ignored \"report.pcl\": not an option, nor after an -i value.",
                         "Ignored \"-x300\": the value follows as a word of its own (-x 300).",
                     }));
}

}  // namespace
