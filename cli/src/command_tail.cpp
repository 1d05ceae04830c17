/*
 * Joins argv back into one line for the option scanner, quoting words that are empty or hold a
 * blank.
 */
#include "cli/command_tail.h"

namespace cli {

std::string BuildCommandTail(int argc, const char* const argv[]) {
    std::string tail;
    // A null entry ends the join before argc.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string argument = argv[i];
        if (i > 1) tail.push_back(' ');
        const bool quote = argument.empty() || argument.find(' ') != std::string::npos;
        if (quote) tail.push_back('"');
        tail += argument;
        if (quote) tail.push_back('"');
    }
    return tail;
}

}  // namespace cli
