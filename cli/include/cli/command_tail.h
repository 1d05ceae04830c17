// The command tail the option scanner reads: argv joined back into one line of
// text.
#pragma once

#include <string>

namespace cli {

// Joins argv[1..argc-1] with single blanks. An argument that is empty or holds a
// blank (0x20) is wrapped in double quotes, so the scanner reads it as one
// quoted value. Nothing else is escaped.
std::string BuildCommandTail(int argc, const char* const argv[]);

}  // namespace cli
