#include <string>

#include "cli/option_tables.h"
#include "cli/options.h"
#include "engine/conversion/log.h"
#include "platform/message.h"

namespace cli {
namespace {

// A word as messages quote it: in double quotes, control characters escaped,
// so that every message stays one line.
std::string Quoted(const std::string& word) { return "\"" + engine::EscapeLogText(word) + "\""; }

// A word that starts with "-" is an option (or a malformed one), never a value.
bool IsOptionWord(const std::string& word) { return !word.empty() && word.front() == '-'; }

class Scanner {
public:
    Scanner(std::span<const std::string> words, ParseOutcome& outcome) : words_(words), outcome_(outcome) {}

    void Run() {
        for (next_ = 0; next_ < words_.size();) {
            const std::string& word = words_[next_++];
            if (IsOptionWord(word)) {
                inputRun_ = false;
                Option(word);
            } else if (inputRun_ && !word.empty()) {
                // Words after an -i value up to the next option are inputs
                // too: a shell pattern after -i reaches us as several words.
                outcome_.inputArguments.push_back(word);
            } else {
                Skip(word, word.empty() ? "an empty word" : "not an option, nor after an -i value");
            }
        }
    }

private:
    void Skip(const std::string& word, const std::string& why) {
        outcome_.skipped.push_back("Ignored " + Quoted(word) + ": " + why + ".");
    }

    void Option(const std::string& word) {
        if (word == "--help") {
            ++outcome_.helpRequests;
            return;
        }
        if (word.size() < 2) return Skip(word, "no option letter follows the \"-\"");
        const OptionEntry* entry = FindOption(word[1]);
        if (!entry) return Skip(word, "no such option (morapixcli -? lists them)");
        if (word.size() > 2) {
            // A glued -g still sends the log to its dated name, as a missing value does.
            if (entry->kind == OptionKind::ValueOrEmpty) entry->apply(outcome_, std::string());
            if (entry->kind == OptionKind::Flag) return Skip(word, "each option is a word of its own");
            return Skip(word, "the value follows as a word of its own (" + word.substr(0, 2) + " " +
                                  engine::EscapeLogText(word.substr(2)) + ")");
        }
        if (entry->kind == OptionKind::Flag) return entry->apply(outcome_, std::string());

        const bool hasWord = next_ < words_.size();
        if (hasWord && !words_[next_].empty() && !IsOptionWord(words_[next_])) {
            entry->apply(outcome_, words_[next_++]);
            inputRun_ = entry->letter == 'i';
            return;
        }
        // An empty word is the refused value; a word starting with "-" is read
        // as the next option.
        const bool emptyValue = hasWord && words_[next_].empty();
        if (emptyValue) ++next_;
        if (entry->kind == OptionKind::ValueOrEmpty) {
            entry->apply(outcome_, std::string());
            return Skip(word, std::string(emptyValue ? "its value is empty" : "no value follows it") +
                                  ", so the run log keeps its dated name");
        }
        Skip(word, emptyValue ? "its value is empty" : hasWord ? "no value follows it (a value cannot begin with \"-\")"
                                                                : "no value follows it");
    }

    std::span<const std::string> words_;
    ParseOutcome& outcome_;
    std::size_t next_ = 0;
    bool inputRun_ = false;  // the words so far since the last option are -i values
};

}  // namespace

ParseOutcome ParseWords(std::span<const std::string> words, const CommandLineOptions& defaults) {
    ParseOutcome outcome;
    outcome.options = defaults;
    if (words.empty()) {
        outcome.result = ParseResult::Empty;
        outcome.helpRequests = 1;
        return outcome;
    }
    outcome.result = ParseResult::Parsed;
    Scanner(words, outcome).Run();
    return outcome;
}

ParseOutcome ParseArguments(int argc, const char* const argv[], const CommandLineOptions& defaults) {
    std::vector<std::string> words;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) words.emplace_back(argv[i]);
    return ParseWords(words, defaults);
}

void ReportSkippedWords(const ParseOutcome& outcome) {
    for (const std::string& line : outcome.skipped)
        platform::ShowMessage(kCommandLineCaption, line, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

}  // namespace cli
