// Running programs from the end-to-end tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "test_files.h"

namespace e2e {

struct RunResult {
    int status = -1;  // exit status
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs argv[0] (a path, or a name looked up on PATH) with argv, in folder cwd
// when given, with extra environment variables set (an empty value unsets).
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
              const std::map<std::string, std::string>& env = {});

using testsupport::ReadFile;
using testsupport::SortedNames;
using testsupport::TempDir;
using testsupport::WriteFile;

bool Exists(const std::string& path);

}  // namespace e2e
