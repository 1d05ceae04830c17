// Option values of one morapixcli run and the scanner that fills them from the
// argument vector.
//
// The scanner reads the words as the shell hands them. Every word it cannot
// use, and every value an option cannot take, is a usage error named in
// ParseOutcome::usageErrors; the program then does nothing else. It is a pure
// function of its words and the defaults it is given; the program keeps the
// returned record for the rest of the run.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/conversion/formats.h"

namespace cli {

// Caption of the command-line program's messages.
inline constexpr const char* kCommandLineCaption = "Pixmora Command Line";

// A message of the program about something it names: "morapixcli: " and the text.
std::string ProgramLine(const std::string& text);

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
    Parsed,  // the words were read
    Empty,   // there were no words, so the help is all the run does
};

// What one scan of a command line produced.
struct ParseOutcome {
    ParseResult result = ParseResult::Empty;
    CommandLineOptions options;
    InputArguments inputArguments;
    // How many times the help was asked for: once for no words, once per -?,
    // -h or --help. Parsing goes on after them, so a run may both show help
    // and convert.
    int helpRequests = 0;
    // One line per word that cannot be used, or value an option cannot take,
    // naming it and why (ProgramLine). Any line here stops the run before it
    // starts.
    std::vector<std::string> usageErrors;
    // One line per number moved into its option's range, saying which value
    // is used instead (ProgramLine).
    std::vector<std::string> adjusted;
};

// Scans words (the arguments after the program's name) starting from defaults.
// A word "--" ends the options: every word after it is an input.
ParseOutcome ParseWords(std::span<const std::string> words, const CommandLineOptions& defaults = {});

// ParseWords on argv[1..argc-1].
ParseOutcome ParseArguments(int argc, const char* const argv[], const CommandLineOptions& defaults = {});

// Shows each line through platform::ShowMessage, captioned "Pixmora Command
// Line" (standard error in the command-line program).
void ReportLines(const std::vector<std::string>& lines);

}  // namespace cli
