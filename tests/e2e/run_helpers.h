// Running programs from the end-to-end tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_files.h"

namespace e2e {

struct RunResult {
    int status = -1;  // exit status; -1 when a signal ended the program
    int signal = 0;   // the signal that ended it, or 0
    std::string out;  // standard output
    std::string err;  // standard error
    long maxRssKiB = 0;  // peak resident memory
};

// Bounds for a program that may misbehave: address space and CPU time (set in
// the child with setrlimit), and wall-clock time (then it is killed). 0: none.
struct RunLimits {
    unsigned long long addressSpaceBytes = 0;
    int cpuSeconds = 0;
    int wallSeconds = 0;
};

// Runs argv[0] (a path, or a name looked up on PATH) with argv, in folder cwd
// when given, with extra environment variables set (an empty value unsets).
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
                     const std::map<std::string, std::string>& env = {}, const RunLimits& limits = {});

// The same, in two steps, for a test that acts while the program runs.
struct StartedProgram {
    int pid = -1;
    int wallSeconds = 0;
    std::unique_ptr<testsupport::TempDir> capture;  // its standard output and error
};
StartedProgram StartProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
                            const std::map<std::string, std::string>& env = {}, const RunLimits& limits = {});
RunResult WaitProgram(StartedProgram& started);

using testsupport::ReadFile;
using testsupport::SortedNames;
using testsupport::TempDir;
using testsupport::WriteFile;

bool Exists(const std::string& path);

}  // namespace e2e
