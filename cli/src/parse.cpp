#include <string>

#include "cli/command_tail.h"
#include "cli/option_tables.h"
#include "cli/options.h"
#include "cli/scanner.h"
#include "platform/message.h"

namespace cli {
namespace {

std::string TooLongValueMessage(char letter, const char* consequence) {
    return std::string("The value of -") + letter + " is longer than " +
           std::to_string(kMaxOptionValueLength) + " characters; " + consequence;
}

// Reads the option whose letter starts text and runs its action.
void RunOption(const OptionEntry& entry, std::string& text, ParseOutcome& outcome) {
    if (entry.kind == OptionKind::Flag) {
        if (ReadFlagOption(text)) entry.apply(outcome, std::string());
        return;
    }
    std::string value;
    const ValueRead read = ReadOptionValue(text, value);
    // Images must never land elsewhere than the user asked: an -o that cannot
    // be read stops the run.
    const bool stops = read == ValueRead::TooLong && entry.letter == 'o';
    if (stops) outcome.outputRefused = true;
    if (read == ValueRead::TooLong)
        outcome.errors.push_back(TooLongValueMessage(entry.letter, stops ? "nothing was converted." : "it was ignored."));
    if (read != ValueRead::Read && entry.letter == 'i') ++outcome.refusedInputs;
    if (read == ValueRead::Read || entry.kind == OptionKind::ValueOrEmpty) entry.apply(outcome, value);
}

}  // namespace

ParseOutcome ParseCommandLine(std::string_view text, const CommandLineOptions& defaults) {
    ParseOutcome outcome;
    outcome.options = defaults;
    if (text.empty()) {
        outcome.result = ParseResult::Empty;
        outcome.helpRequests = 1;
        return outcome;
    }
    if (text.size() > kMaxCommandLineLength) {
        outcome.result = ParseResult::Refused;
        outcome.errors.push_back("The command line is longer than " +
                                 std::to_string(kMaxCommandLineLength) +
                                 " characters; nothing was converted.");
        return outcome;
    }

    std::string work(text);
    while (!work.empty()) {
        if (!FindNextOption(work)) continue;  // a bare word was dropped
        work.erase(0, 1);                         // the "-"; the option letter comes next
        if (const OptionEntry* entry = FindOption(work.front()))
            RunOption(*entry, work, outcome);
        else
            DropWord(work);
        TrimBlanks(work);
    }
    outcome.result = outcome.outputRefused ? ParseResult::Refused : ParseResult::Parsed;
    return outcome;
}

ParseOutcome ParseArguments(int argc, const char* const argv[], const CommandLineOptions& defaults) {
    // The rebuilt command line has no escape for a double quote: such an
    // argument would be split or joined with its neighbours.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        if (std::string_view(argv[i]).find('"') == std::string_view::npos) continue;
        ParseOutcome refused;
        refused.options = defaults;
        refused.result = ParseResult::Refused;
        refused.errors.push_back(std::string("The argument ") + argv[i] +
                                 " holds a double quote (\"), which the command line cannot pass; "
                                 "nothing was converted.");
        return refused;
    }
    std::string tail = BuildCommandTail(argc, argv);
    TrimBlanks(tail);
    return ParseCommandLine(tail, defaults);
}

void ReportParseErrors(const ParseOutcome& outcome) {
    for (const std::string& error : outcome.errors)
        platform::ShowMessage(kCommandLineCaption, error, platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok);
}

}  // namespace cli
