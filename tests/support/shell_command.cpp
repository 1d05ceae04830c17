/*
 * Runs the command through popen with standard error sent to /dev/null, reads standard output to
 * its end, then turns pclose's wait status into an exit code.
 */
#include "shell_command.h"

#include <stdio.h>
#include <sys/wait.h>

namespace testsupport {

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return result;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace testsupport
