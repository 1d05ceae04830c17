/*
 * Tests RunProgram in its two modes. In Wait mode it returns the program's exit status and hands
 * each argument over unchanged, with no shell reading it. If a program cannot start, the argument
 * list is empty, or the program is killed by a signal, the result is -1. In Detached mode the call
 * returns 0 at once, the program keeps running, and once it ends it is waited for. ZombieChildren
 * checks that last point by scanning /proc for ended children of this process.
 */
#include "platform/launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "test_files.h"

using platform::LaunchMode;
using platform::RunProgram;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Children of this process that ended and were never waited for.
int ZombieChildren() {
    int zombies = 0;
    for (const std::string& name : testsupport::SortedNames("/proc/")) {
        // Only all-digit entries under /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile("/proc/" + name + "/stat");
        // The command name sits in parentheses and may itself hold spaces or ')', so the fields
        // after it are read from the last ')'.
        const std::string::size_type end = stat.rfind(')');
        if (end == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        // After the name come the state and then the parent id: "12 (sh) Z 999 ..." counts only
        // when 999 is this process's id.
        if (std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2 && state == 'Z' &&
            parent == ::getpid())
            ++zombies;
    }
    return zombies;
}

}  // namespace

TEST(RunProgram, WaitGivesTheExitStatusAndPassesArgumentsVerbatim) {
    TempDir dir;
    const std::string out = dir.path + "arg";
    // If anything along the way read this as shell text, a file named "pwned" would appear in the
    // folder, and the check below would fail.
    const std::string hostile = "a; touch " + dir.path + "pwned $(id) `id` *";
    // For sh -c, the "sh" after the script becomes $0, so hostile is $1 and out is $2; "exit 3"
    // shows that the status comes back as it is.
    EXPECT_EQ(RunProgram({"sh", "-c", "printf '%s' \"$1\" > \"$2\"; exit 3", "sh", hostile, out}, LaunchMode::Wait), 3);
    EXPECT_EQ(ReadFile(out), hostile);
    EXPECT_EQ(testsupport::SortedNames(dir.path), std::vector<std::string>{"arg"});
}

TEST(RunProgram, FailuresToStartOrFinishGiveMinusOne) {
    EXPECT_EQ(RunProgram({"pixmora-no-such-program"}, LaunchMode::Wait), -1);
    EXPECT_EQ(RunProgram({}, LaunchMode::Wait), -1);
    // A program killed by a signal has no exit status, so it counts as failing to finish.
    EXPECT_EQ(RunProgram({"sh", "-c", "kill -9 $$"}, LaunchMode::Wait), -1);
}

TEST(RunProgram, DetachedProgramRunsOnAfterTheCallReturns) {
    TempDir dir;
    const std::string done = dir.path + "done";
    EXPECT_EQ(RunProgram({"sh", "-c", "sleep 1; : > \"$1\"", "sh", done}, LaunchMode::Detached), 0);
    EXPECT_TRUE(testsupport::SortedNames(dir.path).empty());  // the call did not wait for it
    // Polls every 20 ms, up to 250 times (about 5 s), until the file appears.
    for (int i = 0; i < 250 && testsupport::SortedNames(dir.path).empty(); ++i) usleep(20000);
    EXPECT_EQ(testsupport::SortedNames(dir.path), std::vector<std::string>{"done"});
    // Once it has ended it is waited for: no zombie is left behind.
    int zombies = ZombieChildren();
    for (int i = 0; i < 250 && zombies > 0; ++i) usleep(20000), zombies = ZombieChildren();
    EXPECT_EQ(zombies, 0);
}
