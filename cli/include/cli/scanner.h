// The word-level steps of the option scanner. Each works on the front of a
// working copy of the command tail: it consumes what it read and trims the rest.
//
// A blank is the space character 0x20 only; tabs are ordinary characters. A word
// runs from a non-blank character to the next blank or the end of the text.
#pragma once

#include <string>

#include "cli/options.h"

namespace cli {

// Removes leading and trailing blanks (0x20 only) in place.
void TrimBlanks(std::string& text);

// Drops the first word: the text continues from its first blank, trimmed, or
// becomes empty when there is no blank.
void DropWord(std::string& text);

// True when text starts with "-" and is not just "-". Otherwise drops one word
// ("-" alone is dropped too) and returns false.
bool FindNextOption(std::string& text);

// text starts with a flag letter. True when the letter stands alone (it is
// removed and the rest trimmed); otherwise the whole glued word (as in -sv) is
// dropped and the result is false.
bool ReadFlagOption(std::string& text);

// Results of ReadOptionValue.
enum class ValueRead {
    Read,
    Refused,  // glued, missing, empty or starting with "-"
    TooLong,  // longer than kMaxOptionValueLength
};

// text starts with a value option's letter. Reads the value that follows after a
// blank, in double quotes when it starts with one (blanks then belong to it, and
// an unclosed quote takes the rest). On Read the value is in value; on any
// other result value is left as it was. A value starting with "-" is refused and
// left in text to be read as the next option.
ValueRead ReadOptionValue(std::string& text, std::string& value);

}  // namespace cli
