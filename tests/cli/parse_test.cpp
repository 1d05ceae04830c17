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
    // Starts at the built-in defaults, and each case's function changes only the fields its words
    // should set; an empty function therefore means the words must leave every default untouched.
    CommandLineOptions options;
    InputArguments inputs;
    // Counts each -?, -h or --help word on its own, so two requests in one line give 2.
    int helpRequests = 0;
    Words refused;  // the words named as usage errors, in order
};

// Pairs one argument vector with a function that edits a default Expected; the table below writes
// these as capture-free lambdas, which is what lets them convert to this plain function pointer.
struct Case {
    Words words;
    void (*expect)(Expected&);
};

// The word each usage-error line names: the text between its first pair of quotes.
Words NamedWords(const std::vector<std::string>& lines) {
    // Each usage-error line is reduced to the word it quotes, so cases can list refused words
    // instead of full message texts.
    Words named;
    for (const std::string& line : lines) {
        // For a line like morapixcli: "-x300": the value follows..., open lands on the quote
        // before -x300.
        const auto open = line.find('"');
        // If open is npos, open + 1 wraps to 0 and the search runs from the start, but the open
        // check on the next line throws that result away.
        const auto close = line.find("\": ", open + 1);
        // The length close - open - 1 takes exactly the characters between the quotes; a line
        // without the pattern becomes a marked text, so the comparison fails and shows the whole
        // line.
        named.push_back(open != std::string::npos && close != std::string::npos ? line.substr(1 + open, close - open - 1)
                                                                : "<unnamed: " + line + ">");
    }
    return named;
}

// Parses one case and compares every field of the outcome with the expected one, so a stray change
// to any option fails the case.
void ExpectParsed(const Case& c) {
    // Expected is built fresh for each case, so one case's edits never leak into the next.
    Expected expected;
    c.expect(expected);
    const cli::ParseOutcome outcome = cli::ParseWords(c.words);
    // The printed word list is attached to each check so a failure names its case.
    const std::string shown = testing::PrintToString(c.words);
    // The result must be Parsed even when words are refused: refusals are reported but never stop
    // parsing.
    EXPECT_EQ(outcome.result, cli::ParseResult::Parsed) << shown;
    EXPECT_EQ(outcome.options, expected.options) << shown;
    EXPECT_EQ(outcome.inputArguments, expected.inputs) << shown;
    EXPECT_EQ(outcome.helpRequests, expected.helpRequests) << shown;
    EXPECT_EQ(NamedWords(outcome.usageErrors), expected.refused) << shown;
    // rfind with position 0 only tests a match at the start, so this checks that every usage-error
    // line begins with the program prefix.
    for (const std::string& line : outcome.usageErrors) EXPECT_EQ(line.rfind("morapixcli: ", 0), 0u) << line;
}

TEST(ParseWords, ReadsWordsAndNamesEveryWordItCannotUse) {
    // Each entry gives the words and the changes they should cause. For {"-x", "-y", "200"}, -x is
    // refused because its next word starts with "-", that word is then read as the option -y, so
    // only yDpi becomes 200. A tab in a refused word is expected back as backslash-t, as the error
    // line shows it. Because "-t jpg -t tiff" must leave the defaults unchanged, the defaults are
    // the TIFF type with extension tif.
    const Case cases[] = {
        {{"-x", "300", "-y", "200", "-q", "90"}, [](Expected& e) { e.options.xDpi = 300; e.options.yDpi = 200; e.options.quality = 90; }},
        {{"-o", "/tmp/out dir", "-i", "a.pcl"}, [](Expected& e) { e.options.outputFolder = "/tmp/out dir"; e.inputs = {"a.pcl"}; }},
        // the shell hands quotes, long values and network-style paths through as they are
        {{"-o", "//srv/share", "-i", "say \"hi\".pcl"}, [](Expected& e) { e.options.outputFolder = "//srv/share"; e.inputs = {"say \"hi\".pcl"}; }},
        {{"-i", std::string(5000, 'p')}, [](Expected& e) { e.inputs = {std::string(5000, 'p')}; }},
        // glued forms are refused whole
        {{"-x300"}, [](Expected& e) { e.refused = {"-x300"}; }},
        {{"-sv", "-d"}, [](Expected& e) { e.options.includeSubfolders = 1; e.refused = {"-sv"}; }},
        {{"-x\t300"}, [](Expected& e) { e.refused = {"-x\\t300"}; }},
        {{"-x 300"}, [](Expected& e) { e.refused = {"-x 300"}; }},
        {{"-g300"}, [](Expected& e) { e.refused = {"-g300"}; }},
        // a value starting with "-" is refused and read as the next option
        {{"-x", "-y", "200"}, [](Expected& e) { e.options.yDpi = 200; e.refused = {"-x"}; }},
        {{"-x", "-5"}, [](Expected& e) { e.refused = {"-x", "-5"}; }},
        {{"-o", "-d x"}, [](Expected& e) { e.refused = {"-o", "-d x"}; }},
        {{"-i"}, [](Expected& e) { e.refused = {"-i"}; }},
        {{"-i", "a.pcl", "-i"}, [](Expected& e) { e.inputs = {"a.pcl"}; e.refused = {"-i"}; }},
        {{"-g", "/l.log", "-g", "-d"}, [](Expected& e) { e.options.logFilePath = "/l.log"; e.options.includeSubfolders = 1; e.refused = {"-g"}; }},
        // an empty value is refused, taken with its option, and the old value stays
        {{"-o", "/a", "-o", "", "-d"}, [](Expected& e) { e.options.outputFolder = "/a"; e.options.includeSubfolders = 1; e.refused = {"-o"}; }},
        {{"-o", "/a b", "x", "-d"}, [](Expected& e) { e.options.outputFolder = "/a b"; e.options.includeSubfolders = 1; e.refused = {"x"}; }},
        // words after an -i value up to the next option are inputs too
        {{"-i", "a.pcl", "b.pcl", "c d.pcl", "-t", "png", "e.pcl"}, [](Expected& e) {
             // -t png sets both the format code and the extension, and -t also ends the run of -i
             // inputs.
             e.inputs = {"a.pcl", "b.pcl", "c d.pcl"}; e.options.imageFormat = 5; e.options.outputExtension = "png";
             // e.pcl follows the -t value rather than an -i value, so it counts as a bare word and
             // is refused.
             e.refused = {"e.pcl"}; }},
        {{"-i", "a", "-i", "b", "c", "-i", "a"}, [](Expected& e) { e.inputs = {"a", "b", "c", "a"}; }},
        {{"-i", "a", "", "b"}, [](Expected& e) { e.inputs = {"a", "b"}; e.refused = {""}; }},
        {{"-i", "a", "-z", "b"}, [](Expected& e) { e.inputs = {"a"}; e.refused = {"-z", "b"}; }},
        {{"-i", "-d", "b"}, [](Expected& e) { e.options.includeSubfolders = 1; e.refused = {"-i", "b"}; }},
        {{"-i", "a\tb.pcl", "c\nd.pcl"}, [](Expected& e) { e.inputs = {"a\tb.pcl", "c\nd.pcl"}; }},
        // "--" ends the options: every word after it is an input, whatever it looks like
        {{"-i", "--", "-dash.pcl", "-d", "--", "--help"}, [](Expected& e) { e.inputs = {"-dash.pcl", "-d", "--", "--help"}; }},
        {{"-d", "--", "a.pcl"}, [](Expected& e) { e.options.includeSubfolders = 1; e.inputs = {"a.pcl"}; }},
        {{"-i", "a.pcl", "--", "-b.pcl"}, [](Expected& e) { e.inputs = {"a.pcl", "-b.pcl"}; }},
        {{"-i", "--"}, [](Expected& e) { e.refused = {"-i"}; }},
        {{"-o", "--", "a.pcl"}, [](Expected& e) { e.inputs = {"a.pcl"}; e.refused = {"-o"}; }},
        {{"-i", "--", ""}, [](Expected& e) { e.refused = {""}; }},
        // letters are case-sensitive; an unknown letter is refused, and so is the bare word after it
        {{"-T", "jpg"}, [](Expected& e) { e.refused = {"-T", "jpg"}; }},
        {{"-X", "300", "-D"}, [](Expected& e) { e.refused = {"-X", "300", "-D"}; }},
        {{"--x", "300"}, [](Expected& e) { e.refused = {"--x", "300"}; }},
        {{"-z", "-d"}, [](Expected& e) { e.options.includeSubfolders = 1; e.refused = {"-z"}; }},
        // bare words and a lone "-" are refused
        {{"a.pcl", "b.pcl", "c d"}, [](Expected& e) { e.refused = {"a.pcl", "b.pcl", "c d"}; }},
        {{"-"}, [](Expected& e) { e.refused = {"-"}; }},
        {{"-", "-d"}, [](Expected& e) { e.options.includeSubfolders = 1; e.refused = {"-"}; }},
        // later options override earlier ones
        {{"-t", "jpg", "-t", "tiff"}, [](Expected&) {}},
        {{"-o", "/a", "-o", "/b", "-x", "100", "-x", "200"}, [](Expected& e) { e.options.outputFolder = "/b"; e.options.xDpi = 200; }},
        // flags
        {{"-d", "-#", "-s", "-v", "-m", "-w", "-d"}, [](Expected& e) {
             // Repeating -d changes nothing: each flag is set to 1 however often it appears.
             auto& o = e.options;
             o.includeSubfolders = o.keepFolderStructure = o.deleteSource = 1;
             o.openOutputFolder = o.multiPage = o.overwriteExisting = 1; }},
        // help: counted per request, and parsing goes on
        {{"-?"}, [](Expected& e) { e.helpRequests = 1; }},
        {{"-h"}, [](Expected& e) { e.helpRequests = 1; }},
        {{"--help"}, [](Expected& e) { e.helpRequests = 1; }},
        {{"-?", "-i", "a.pcl", "-h"}, [](Expected& e) { e.helpRequests = 2; e.inputs = {"a.pcl"}; }},
        {{"-?x", "--helpme"}, [](Expected& e) { e.refused = {"-?x", "--helpme"}; }},
        // the log option
        {{"-g", "/var/log/run.log"}, [](Expected& e) { e.options.logFilePath = "/var/log/run.log"; }},
        {{"-g", "OFF"}, [](Expected& e) { e.options.logEnabled = 0; }},
        {{"-g", "oFf", "-g", "/l.log"}, [](Expected& e) { e.options.logEnabled = 0; e.options.logFilePath = "/l.log"; }},
        {{"-g", "my logs/run.log"}, [](Expected& e) { e.options.logFilePath = "my logs/run.log"; }},
        {{"-g", " off"}, [](Expected& e) { e.options.logFilePath = " off"; }},  // used as read
    };
    // Every case is checked even after an earlier one fails, because EXPECT_EQ does not stop the
    // test.
    for (const Case& c : cases) ExpectParsed(c);
}

// Each value an option cannot take is one line that names the option, the
// value and what it may be; the option keeps its previous value.
TEST(ParseWords, RefusesEveryValueItsOptionCannotTake) {
    // The message appends these lists as written, so they must match the scanner's text exactly,
    // order included.
    const std::string types = "(BMP, EMF, WMF, JPG, JPEG, PNG, GIF, PCX, TIF or TIFF)";
    const std::string compressions = "(NONE, LZW, JPG, JPEG, PACKBITS, G4, G3 or RLE)";
    struct ValueCase { Words words; std::vector<std::string> errors; };
    // Each refused value gives one line in word order; the value is shown in quotes, with a
    // newline written as backslash-n, so the report stays on one line.
    const ValueCase cases[] = {
        {{"-x", "abc", "-y", "3e2", "-q", "90%"},
         {"morapixcli: -x \"abc\": not a whole number", "morapixcli: -y \"3e2\": not a whole number",
          "morapixcli: -q \"90%\": not a whole number"}},
        {{"-x", "300dpi", "-q", "+", "-x", "1.5"},
         {"morapixcli: -x \"300dpi\": not a whole number", "morapixcli: -q \"+\": not a whole number",
          "morapixcli: -x \"1.5\": not a whole number"}},
        {{"-b", "16", "-b", "0", "-b", "8bit", "-b", "abc"},
         {"morapixcli: -b \"16\": not a colour depth (1, 3, 4, 7, 8 or 24)",
          "morapixcli: -b \"0\": not a colour depth (1, 3, 4, 7, 8 or 24)",
          "morapixcli: -b \"8bit\": not a whole number", "morapixcli: -b \"abc\": not a whole number"}},
        {{"-t", "webp", "-t", "tiff2", "-t", "jpe"},
         {"morapixcli: -t \"webp\": not an image type " + types, "morapixcli: -t \"tiff2\": not an image type " + types,
          "morapixcli: -t \"jpe\": not an image type " + types}},
        {{"-c", "zip", "-c", "LZ77", "-c", " lzw"},
         {"morapixcli: -c \"zip\": not a TIFF compression " + compressions,
          "morapixcli: -c \"LZ77\": not a TIFF compression " + compressions,
          "morapixcli: -c \" lzw\": not a TIFF compression " + compressions}},  // -c is used as read
        {{"-t", "a\nb"}, {"morapixcli: -t \"a\\nb\": not an image type " + types}},  // one line, whatever the value
    };
    for (const ValueCase& c : cases) {
        const cli::ParseOutcome outcome = cli::ParseWords(c.words);
        EXPECT_EQ(outcome.usageErrors, c.errors) << testing::PrintToString(c.words);
        // Every value in these cases is refused, so each option must still hold its default.
        EXPECT_EQ(outcome.options, CommandLineOptions{}) << testing::PrintToString(c.words);
        // A refused value is a usage error, never an adjustment, so nothing may show up in the
        // adjusted notes.
        EXPECT_TRUE(outcome.adjusted.empty());
    }
}

// A number outside its range is moved to the nearer end, and a note quotes the value without its
// surrounding white space. For example, -x 30 becomes 72 and -y 9999 becomes 600. A leading space
// keeps " -99999999999999999999" from being refused as a next option, and the number reads as
// INT_MIN, then moves to 1.
TEST(ParseWords, NumbersOutOfRangeAreMovedToTheNearerEndAndSaidSo) {
    // xDpi, yDpi and quality hold the expected results; fields a case does not set show the
    // defaults 150, 150 and 75.
    struct NumberCase { Words words; int xDpi, yDpi, quality; std::vector<std::string> adjusted; };
    const NumberCase cases[] = {
        {{"-x", "30", "-y", "9999"}, 72, 600, 75,
         {"morapixcli: -x 30 is outside 72 to 600, so 72 is used", "morapixcli: -y 9999 is outside 72 to 600, so 600 is used"}},
        {{"-q", "0"}, 150, 150, 1, {"morapixcli: -q 0 is outside 1 to 100, so 1 is used"}},
        {{"-q", "250"}, 150, 150, 100, {"morapixcli: -q 250 is outside 1 to 100, so 100 is used"}},
        {{"-x", "99999999999999999999"}, 600, 150, 75,
         {"morapixcli: -x 99999999999999999999 is outside 72 to 600, so 600 is used"}},
        {{"-q", " -99999999999999999999"}, 150, 150, 1,
         {"morapixcli: -q -99999999999999999999 is outside 1 to 100, so 1 is used"}},
        // the ends themselves, signs and white space around the digits are fine
        {{"-x", "72", "-y", "600", "-q", "1"}, 72, 600, 1, {}},
        {{"-x", "+300", "-y", "  300  ", "-q", "100"}, 300, 300, 100, {}},
        {{"-x", "\t300\n"}, 300, 150, 75, {}},
    };
    for (const NumberCase& c : cases) {
        const cli::ParseOutcome outcome = cli::ParseWords(c.words);
        const std::string shown = testing::PrintToString(c.words);
        EXPECT_EQ(outcome.options.xDpi, c.xDpi) << shown;
        EXPECT_EQ(outcome.options.yDpi, c.yDpi) << shown;
        EXPECT_EQ(outcome.options.quality, c.quality) << shown;
        EXPECT_EQ(outcome.adjusted, c.adjusted) << shown;
        // Moving a number into range is noted in adjusted but is not a usage error.
        EXPECT_TRUE(outcome.usageErrors.empty()) << shown;
    }
}

// Only the codes 1, 3, 4, 7, 8 and 24 are taken, read as whole numbers, so " 8" and "08" both give
// 8, and the last -b wins.
TEST(ParseWords, ColorDepthCodes) {
    struct DepthCase { Words words; int depth; };
    const DepthCase cases[] = {
        {{"-b", "1"}, 1}, {{"-b", "3"}, 3}, {{"-b", "4"}, 4}, {{"-b", "7"}, 7}, {{"-b", "8"}, 8},
        {{"-b", "24"}, 24}, {{"-b", " 8"}, 8}, {{"-b", "08"}, 8}, {{"-b", "1", "-b", "3"}, 3},
    };
    for (const DepthCase& c : cases) {
        const cli::ParseOutcome outcome = cli::ParseWords(c.words);
        EXPECT_EQ(outcome.options.colorDepth, c.depth) << testing::PrintToString(c.words);
        EXPECT_TRUE(outcome.usageErrors.empty()) << testing::PrintToString(c.words);
    }
}

// Image types map to a format code and an extension, with JPEG folded to jpg (4) and TIFF to tif
// (7). When no -c is given, compression stays at its default 2. -t is trimmed but -c is not, so "
// lzw" is refused elsewhere.
TEST(ParseWords, TypeAndCompressionValues) {
    struct NameCase { Words words; int imageFormat; const char* extension; int compression; };
    const NameCase cases[] = {
        {{"-t", "jpg", "-c", "packbits"}, 4, "jpg", 3},
        {{"-t", " png ", "-c", "G3"}, 5, "png", 5},  // -t is trimmed
        {{"-t", "jpeg", "-c", "g4"}, 4, "jpg", 4},   // JPEG means JPG
        {{"-t", "TIFF", "-c", "Jpeg"}, 7, "tif", 2},  // and TIFF means TIF
        {{"-t", "Gif", "-c", "rle"}, 6, "gif", 6},
        {{"-t", "bmp", "-c", "none"}, 1, "bmp", 0},
        {{"-t", "emf", "-c", "lzw"}, 2, "emf", 1},
        {{"-t", "wMf"}, 3, "wmf", 2},
        {{"-t", "pcx"}, 8, "pcx", 2},
        {{"-t", "png", "-t", "tif"}, 7, "tif", 2},
    };
    for (const NameCase& c : cases) {
        const cli::ParseOutcome outcome = cli::ParseWords(c.words);
        const std::string shown = testing::PrintToString(c.words);
        EXPECT_EQ(outcome.options.imageFormat, c.imageFormat) << shown;
        EXPECT_EQ(outcome.options.outputExtension, c.extension) << shown;
        EXPECT_EQ(outcome.options.tiffCompression, c.compression) << shown;
        EXPECT_TRUE(outcome.usageErrors.empty()) << shown;
    }
}

// The given defaults replace the built-in ones: the refused -x keeps 300, and the trailing -o,
// which has no value, keeps /out.
TEST(ParseWords, StartsFromTheGivenDefaults) {
    CommandLineOptions defaults;
    defaults.xDpi = 300;
    defaults.outputFolder = "/out";
    const cli::ParseOutcome outcome = cli::ParseWords(Words{"-x", "-y", "100", "-o"}, defaults);
    EXPECT_EQ(outcome.options.xDpi, 300);
    EXPECT_EQ(outcome.options.yDpi, 100);
    EXPECT_EQ(outcome.options.outputFolder, "/out");
}

// With argc 1, only the program name is present; no words at all give the Empty result with one
// help request and untouched defaults.
TEST(ParseArguments, NoWordsAskForHelpOnlyAndTheProgramNameIsNoWord) {
    const char* alone[] = {"morapixcli", nullptr};
    cli::ParseOutcome outcome = cli::ParseArguments(1, alone);
    EXPECT_EQ(outcome.result, cli::ParseResult::Empty);
    EXPECT_EQ(outcome.helpRequests, 1);
    EXPECT_EQ(outcome.options, CommandLineOptions{});
    EXPECT_TRUE(outcome.inputArguments.empty());

    // The first element is skipped as the program name even though it looks like -i, so the words
    // left are -i a.pcl b.pcl.
    const char* named[] = {"-i", "-i", "a.pcl", "b.pcl", nullptr};
    outcome = cli::ParseArguments(4, named);
    EXPECT_EQ(outcome.result, cli::ParseResult::Parsed);
    EXPECT_EQ(outcome.inputArguments, (InputArguments{"a.pcl", "b.pcl"}));
    EXPECT_EQ(outcome.helpRequests, 0);
}

TEST(ReportLines, ShowsEachLineAsAStopMessage) {
    // ReportLines' messages are read back from this recorder's shown list.
    testsupport::MessageRecorder recorder;
    const cli::ParseOutcome outcome = cli::ParseWords(Words{"report.pcl", "-x300", "-i", "a.pcl"});
    cli::ReportLines(outcome.usageErrors);
    std::vector<std::string> shown;
    for (const auto& message : recorder.shown) {
        EXPECT_EQ(message.caption, "Pixmora Command Line");
        EXPECT_EQ(message.icon, platform::MessageIcon::Stop);
        shown.push_back(message.text);
    }
    // Only the two bad words give lines, in word order; -i a.pcl is valid and adds nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "morapixcli: \"report.pcl\": not an option, nor after an -i value",
                         "morapixcli: \"-x300\": the value follows as a word of its own (-x 300)",
                     }));
}

}  // namespace
