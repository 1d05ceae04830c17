// Runs a shell command line and takes what it writes to standard output, for
// tests that read their outputs back with independent tools.
#pragma once

#include <string>

namespace testsupport {

struct CommandResult {
    int exitCode = -1;   // -1 when the command could not run or was ended by a signal
    std::string output;  // standard output; standard error is dropped
};
CommandResult RunCommand(const std::string& command);

}  // namespace testsupport
