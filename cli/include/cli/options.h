// Option values of one morapixcli run and the scanner that fills them from the
// command line.
//
// The scanner reads the command tail (see command_tail.h) word by
// word and never fails on a malformed word: what it cannot use it skips. It is a
// pure function of its text and the defaults it is given; the program keeps the
// returned record for the rest of the run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats.h"

namespace cli {

// Caption of the command-line program's messages.
inline constexpr const char* kCommandLineCaption = "Pixmora Command Line";

// Longest command tail the scanner reads, in bytes. A longer tail is refused as a
// whole: nothing is parsed and nothing is converted.
inline constexpr std::size_t kMaxCommandLineLength = 1023;

// Longest option value, in bytes. A longer value is refused (the option keeps its
// previous value, or for -g falls back to the dated log name) and reported.
inline constexpr std::size_t kMaxOptionValueLength = 255;

// Every field starts at its built-in default.
struct CommandLineOptions {
    int imageFormat = RENDIX_FORMAT_TIFF;  // -t: a RendixFormat code
    std::string outputExtension = "tif";   // -t: three letters, no dot
    int colorDepth = 24;                   // -b: a code of engine::kColorDepths
    int tiffCompression = engine::CommandLineCompression_Jpeg;  // -c
    int quality = 75;                    // -q: 1..100
    int xDpi = 150;                      // -x: 72..600
    int yDpi = 150;                      // -y: 72..600
    int multiPage = 0;                   // -m
    int includeSubfolders = 0;           // -d
    int keepFolderStructure = 0;         // -#
    int deleteSource = 0;                // -s
    int overwriteExisting = 0;           // -w
    int openOutputFolder = 0;            // -v
    std::string outputFolder;            // -o: empty means each input's own folder
    int logEnabled = 1;                  // -g off: 0, and it stays 0
    std::string logFilePath;             // -g: empty means the dated name

    bool operator==(const CommandLineOptions&) const = default;
};

// The -i values in command-line order.
using InputArguments = std::vector<std::string>;

enum class ParseResult {
    Parsed,   // the text was parsed
    Empty,    // the text was empty, so the help is all the run does
    Refused,  // the run must not go on; errors says why
};

// What one scan of a command line produced.
struct ParseOutcome {
    // Refused: the run must not go on (the text too long, an argument holding
    // a double quote, an -o value too long); errors says why.
    ParseResult result = ParseResult::Empty;
    bool outputRefused = false;  // the -o value was too long
    int refusedInputs = 0;       // -i options that gave no value (refused or missing)
    CommandLineOptions options;
    InputArguments inputArguments;
    // How many times the help was asked for: once for an empty text, once per -?.
    // Parsing goes on after -?, so a run may both show help and convert.
    int helpRequests = 0;
    // One line per refused value or text, for standard error.
    std::vector<std::string> errors;
};

// Scans text (a trimmed command tail) starting from defaults.
ParseOutcome ParseCommandLine(std::string_view text, const CommandLineOptions& defaults = {});

// Rebuilds the command tail from argv (argv[0], the program, is skipped), trims
// it and scans it.
ParseOutcome ParseArguments(int argc, const char* const argv[],
                            const CommandLineOptions& defaults = {});

// Shows every error of outcome through platform::ShowMessage, captioned
// "Pixmora Command Line" (standard error in the command-line program).
void ReportParseErrors(const ParseOutcome& outcome);

}  // namespace cli
