#include "platform/launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_files.h"

using platform::LaunchMode;
using platform::RunProgram;
using testsupport::ReadFile;
using testsupport::TempDir;

TEST(RunProgram, WaitGivesTheExitStatusAndPassesArgumentsVerbatim) {
    TempDir dir;
    const std::string out = dir.path + "arg";
    const std::string hostile = "a; touch " + dir.path + "pwned $(id) `id` *";
    EXPECT_EQ(RunProgram({"sh", "-c", "printf '%s' \"$1\" > \"$2\"; exit 3", "sh", hostile, out}, LaunchMode::Wait), 3);
    EXPECT_EQ(ReadFile(out), hostile);
    EXPECT_EQ(testsupport::SortedNames(dir.path), std::vector<std::string>{"arg"});
}

TEST(RunProgram, FailuresToStartOrFinishGiveMinusOne) {
    EXPECT_EQ(RunProgram({"pixmora-no-such-program"}, LaunchMode::Wait), -1);
    EXPECT_EQ(RunProgram({}, LaunchMode::Wait), -1);
    EXPECT_EQ(RunProgram({"sh", "-c", "kill -9 $$"}, LaunchMode::Wait), -1);
}

TEST(RunProgram, DetachedProgramRunsOnAfterTheCallReturns) {
    TempDir dir;
    const std::string done = dir.path + "done";
    EXPECT_EQ(RunProgram({"sh", "-c", "sleep 1; : > \"$1\"", "sh", done}, LaunchMode::Detached), 0);
    EXPECT_TRUE(testsupport::SortedNames(dir.path).empty());  // the call did not wait for it
    for (int i = 0; i < 250 && testsupport::SortedNames(dir.path).empty(); ++i) usleep(20000);
    EXPECT_EQ(testsupport::SortedNames(dir.path), std::vector<std::string>{"done"});
}
