// The morapixcli end-to-end fixture: the program under test, PCL files made by
// pclgen, and a private temporary folder for every run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace e2e {

using Texts = std::vector<std::string>;

inline const std::string kCli = MORAPIXCLI;
inline const std::string kProgramFolder = kCli.substr(0, kCli.rfind('/') + 1);

inline void MakePcl(const std::string& path, int pages, const Texts& extra = {}) {
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    Texts argv = {PCLGEN, path, "--pages", std::to_string(pages)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ASSERT_EQ(RunProgram(argv).status, 0) << path;
}

class Morapixcli : public ::testing::Test {
protected:
    // A run with TMPDIR set to this fixture's temporary folder (unless env sets it).
    // Every run gets its own temporary folder, so the page folders it leaves
    // (none, if all is well) can be checked.
    RunResult Cli(Texts args, const std::string& cwd = "", std::map<std::string, std::string> env = {}) {
        args.insert(args.begin(), kCli);
        env.emplace("TMPDIR", tmp.path);
        return RunProgram(args, cwd, env);
    }
    // The per-user parent of the page folders in this fixture's temporary folder.
    std::string PageParent() const { return tmp.path + "qelt-" + std::to_string(getuid()) + "/"; }
    void ExpectNoPagesLeft() {
        if (Exists(PageParent())) {
            EXPECT_EQ(SortedNames(PageParent()), Texts{});
        }
    }
    TempDir tmp;
    TempDir dir;
};

}  // namespace e2e
