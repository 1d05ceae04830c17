// One run of the interpreter entry over an input linked into a page folder.
#pragma once

#include <string>
#include <vector>

#include "engine/conversion/convert.h"

namespace engine {

// Runs request on entry (RunInterpreterProcess when it is empty); the
// request's arguments are InterpreterArguments, whose last entry is the
// input's link. The interpreter's messages reach the request's sink line by
// line, with the link replaced by inputPath, the user's own file; a file's
// messages are bounded: the first hundred lines, then a line that says how
// many more were left out, and the last line of all (a failure's reason
// comes last). Returns the entry's status.
int RunInterpreterOn(const InterpreterEntry& entry, InterpreterRequest request, const std::string& inputPath);

}  // namespace engine
