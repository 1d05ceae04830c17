// One run of the interpreter entry over an input linked into a page folder.
#pragma once

#include <string>
#include <vector>

#include "engine/conversion/convert.h"

namespace engine {

// Runs services.interpreter with arguments (InterpreterArguments, whose last
// entry is the input's link). The interpreter's messages go to
// services.interpreterMessages line by line, with the link replaced by
// inputPath, the user's own file; a file's messages are bounded: the first
// hundred lines, then a line that says how many more were left out, and the
// last line of all (a failure's reason comes last). Returns the entry's
// status; -1 when there is no entry.
int RunInterpreterOn(const ConversionServices& services, std::vector<std::string> arguments,
                     const std::string& inputPath);

}  // namespace engine
