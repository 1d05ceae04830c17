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

// The word that ends the options.
constexpr const char* kEndOfOptions = "--";

class Scanner {
public:
    Scanner(std::span<const std::string> words, ParseOutcome& outcome) : words_(words), outcome_(outcome) {}

    void Run() {
        for (next_ = 0; next_ < words_.size();) {
            const std::string& word = words_[next_++];
            if (word.empty()) {
                Refuse(word, "an empty word");
            } else if (optionsEnded_) {
                outcome_.inputArguments.push_back(word);
            } else if (word == kEndOfOptions) {
                optionsEnded_ = true;
            } else if (IsOptionWord(word)) {
                inputRun_ = false;
                Option(word);
            } else if (inputRun_) {
                // Words after an -i value up to the next option are inputs
                // too: a shell pattern after -i reaches us as several words.
                outcome_.inputArguments.push_back(word);
            } else {
                Refuse(word, "not an option, nor after an -i value");
            }
        }
    }

private:
    void Refuse(const std::string& word, const std::string& why) {
        outcome_.usageErrors.push_back(ProgramLine(Quoted(word) + ": " + why));
    }

    void Option(const std::string& word) {
        if (word == "--help") {
            ++outcome_.helpRequests;
            return;
        }
        if (word.size() < 2) return Refuse(word, "no option letter follows the \"-\"");
        const OptionEntry* entry = FindOption(word[1]);
        if (!entry) return Refuse(word, "no such option");
        if (word.size() > 2) {
            if (entry->kind == OptionKind::Flag) return Refuse(word, "each option is a word of its own");
            return Refuse(word, "the value follows as a word of its own (" + word.substr(0, 2) + " " +
                                    engine::EscapeLogText(word.substr(2)) + ")");
        }
        if (entry->kind == OptionKind::Flag) {
            entry->apply(outcome_, std::string());
            return;
        }

        const bool hasWord = next_ < words_.size();
        if (hasWord && !words_[next_].empty() && !IsOptionWord(words_[next_])) {
            const std::string& value = words_[next_++];
            const std::string why = entry->apply(outcome_, value);
            if (!why.empty()) outcome_.usageErrors.push_back(ProgramLine(word + " " + Quoted(value) + ": " + why));
            inputRun_ = entry->letter == 'i';
            return;
        }
        // "-i -- NAME": the inputs follow the end of the options.
        if (entry->letter == 'i' && hasWord && words_[next_] == kEndOfOptions && next_ + 1 < words_.size()) return;
        // An empty word is the refused value; a word starting with "-" is read
        // as the next option.
        if (hasWord && words_[next_].empty()) {
            ++next_;
            return Refuse(word, "its value is empty");
        }
        Refuse(word, "no value follows it");
    }

    std::span<const std::string> words_;
    ParseOutcome& outcome_;
    std::size_t next_ = 0;
    bool inputRun_ = false;      // the words so far since the last option are -i values
    bool optionsEnded_ = false;  // a "--" was read
};

}  // namespace

std::string ProgramLine(const std::string& text) { return "morapixcli: " + text; }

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

void ReportLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        platform::ShowMessage(kCommandLineCaption, line, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

}  // namespace cli
