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

bool FindNextOption(std::string& text) {
    if (text.empty()) return false;
    if (text == "-") {
        text.clear();
        return false;
    }
    if (text.front() == '-') return true;
    DropWord(text);
    return false;
}

namespace {

// The option letter is followed by the end of the text or by a blank.
bool LetterStandsAlone(const std::string& text) {
    return text.size() == 1 || text[1] == ' ';
}

}  // namespace

bool ReadFlagOption(std::string& text) {
    if (text.empty()) return false;
    if (!LetterStandsAlone(text)) {
        DropWord(text);
        return false;
    }
    text.erase(0, 1);
    TrimBlanks(text);
    return true;
}

ValueRead ReadOptionValue(std::string& text, std::string& value) {
    if (text.empty()) return ValueRead::Refused;
    if (!LetterStandsAlone(text)) {
        DropWord(text);
        return ValueRead::Refused;
    }
    if (text.size() == 1) {
        text.clear();
        return ValueRead::Refused;
    }
    text.erase(0, 1);
    TrimBlanks(text);

    // Blanks right after an opening quote belong to the value, so no trim here.
    const bool quoted = !text.empty() && text.front() == '"';
    if (quoted) text.erase(0, 1);
    if (text.empty() || text.front() == '-') return ValueRead::Refused;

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
    if (read.empty()) return ValueRead::Refused;
    if (read.size() > kMaxOptionValueLength) return ValueRead::TooLong;
    value = std::move(read);
    return ValueRead::Read;
}

}  // namespace cli
