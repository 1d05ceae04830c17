#include "cli/scanner.h"

#include "cli/options.h"

namespace cli {

void TrimBlanks(std::string& text) {
    const std::string::size_type first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

void DropWord(std::string& text) {
    const std::string::size_type blank = text.find(' ');
    if (blank == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(0, blank);
    TrimBlanks(text);
}

int FindNextOption(std::string& text) {
    if (text.empty()) return 0;
    if (text == "-") {
        text.clear();
        return 0;
    }
    if (text.front() == '-') return 1;
    DropWord(text);
    return 0;
}

namespace {

// The option letter is followed by the end of the text or by a blank.
bool LetterStandsAlone(const std::string& text) {
    return text.size() == 1 || text[1] == ' ';
}

}  // namespace

int ReadFlagOption(std::string& text) {
    if (text.empty()) return 0;
    if (!LetterStandsAlone(text)) {
        DropWord(text);
        return 0;
    }
    text.erase(0, 1);
    TrimBlanks(text);
    return 1;
}

int ReadOptionValue(std::string& text, std::string& value) {
    if (text.empty()) return kValueRefused;
    if (!LetterStandsAlone(text)) {
        DropWord(text);
        return kValueRefused;
    }
    if (text.size() == 1) {
        text.clear();
        return kValueRefused;
    }
    text.erase(0, 1);
    TrimBlanks(text);

    // Blanks right after an opening quote belong to the value, so no trim here.
    const bool quoted = !text.empty() && text.front() == '"';
    if (quoted) text.erase(0, 1);
    if (text.empty() || text.front() == '-') return kValueRefused;

    // A closing quote stays in the text; the caller drops it as a bare word.
    const std::string::size_type end = text.find(quoted ? '"' : ' ');
    std::string read;
    if (end == std::string::npos) {
        read.swap(text);
    } else {
        read.assign(text, 0, end);
        text.erase(0, end);
        TrimBlanks(text);
    }
    if (read.empty()) return kValueRefused;
    if (read.size() > kMaxOptionValueLength) return kValueTooLong;
    value = std::move(read);
    return kValueRead;
}

}  // namespace cli
