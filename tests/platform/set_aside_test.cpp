// Taking a file from its name before it is consumed, putting it back without
// replacing anything, and what tells a process apart once its id is reused.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process_mark.h"
#include "platform/signal_cleanup.h"
#include "test_files.h"

using testsupport::ReadFile;
using testsupport::SortedNames;
using testsupport::TempDir;
using testsupport::WriteFile;
using Texts = std::vector<std::string>;

namespace {

// What is deleted is the file that was taken, whatever is renamed in under
// its name after it was taken; the taken file has a hidden name meanwhile.
TEST(FileSetAside, TheFileDeletedIsTheOneTakenNotTheOneThatCameInUnderItsName) {
    TempDir dir;
    const std::string name = dir.path + "job.pcl";
    WriteFile(name, "job 1");
    {
        platform::FileSetAside taken(name);
        ASSERT_EQ(taken.Error(), 0);
        EXPECT_FALSE(platform::NameTaken(name));
        const std::string aside = taken.AsidePath().substr(dir.path.size());
        EXPECT_TRUE(platform::IsHiddenNameOf(aside, "job.pcl", "aside")) << aside;
        EXPECT_EQ(ReadFile(taken.AsidePath()), "job 1");
        WriteFile(dir.path + "incoming", "job 2");
        ASSERT_EQ(rename((dir.path + "incoming").c_str(), name.c_str()), 0);
        EXPECT_EQ(taken.Delete(), 0);
    }
    EXPECT_EQ(SortedNames(dir.path), Texts{"job.pcl"});
    EXPECT_EQ(ReadFile(name), "job 2");

    platform::FileSetAside missing(dir.path + "none.pcl");
    EXPECT_EQ(missing.Error(), ENOENT);
    EXPECT_EQ(missing.AsidePath(), "");
}

// Put back, a file never replaces one that took its name meanwhile: it goes to
// the first free "<name>.kept-<n>"; Restore alone refuses and keeps holding
// it; an object that goes while it still holds the file puts it back.
TEST(FileSetAside, PuttingBackNeverReplacesAFileThatTookTheName) {
    struct Case {
        Texts takenMeanwhile;
        const char* wentTo;
    };
    const Case cases[] = {
        {{}, "job.pcl"},
        {{"job.pcl"}, "job.pcl.kept-1"},
        {{"job.pcl", "job.pcl.kept-1"}, "job.pcl.kept-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wentTo);
        TempDir dir;
        const std::string name = dir.path + "job.pcl";
        WriteFile(name, "converted");
        platform::FileSetAside taken(name);
        ASSERT_EQ(taken.Error(), 0);
        for (const std::string& other : c.takenMeanwhile) WriteFile(dir.path + other, "other");
        if (!c.takenMeanwhile.empty()) {
            EXPECT_EQ(taken.Restore(), EEXIST);
            EXPECT_EQ(ReadFile(taken.AsidePath()), "converted");
        }
        EXPECT_EQ(taken.PutBack(), dir.path + c.wentTo);
        EXPECT_EQ(ReadFile(dir.path + c.wentTo), "converted");
        for (const std::string& other : c.takenMeanwhile) EXPECT_EQ(ReadFile(dir.path + other), "other");
        EXPECT_EQ(SortedNames(dir.path).size(), c.takenMeanwhile.size() + 1);
    }

    TempDir dir;
    WriteFile(dir.path + "a.pcl", "a");
    { platform::FileSetAside dropped(dir.path + "a.pcl"); }
    EXPECT_EQ(SortedNames(dir.path), Texts{"a.pcl"});
}

// A stop never loses a file taken aside: one that comes while this thread
// holds the file waits until it is consumed or back, and a put-back
// registered for a stop renames the hidden file back, beside a file that took
// its name meanwhile when there is one.
TEST(FileSetAside, AStopNeverLeavesTheFileUnderItsHiddenName) {
    enum class Then { Delete, Drop, StopWithPutBackRegistered, StopWithNameTaken };
    struct Case {
        const char* what;
        Then then;
        Texts left;
    };
    const Case cases[] = {
        {"deleted before the stop acts", Then::Delete, {}},
        {"dropped: put back before the stop acts", Then::Drop, {"job.pcl"}},
        {"the stop puts it back", Then::StopWithPutBackRegistered, {"job.pcl"}},
        {"the stop keeps it beside the new file", Then::StopWithNameTaken, {"job.pcl", "job.pcl.kept-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = dir.path + "job.pcl";
        WriteFile(name, "converted");
        const pid_t child = fork();
        if (child == 0) {
            platform::InstallSignalCleanup();
            if (c.then == Then::Delete || c.then == Then::Drop) {
                platform::FileSetAside taken(name);
                raise(SIGTERM);  // held back until the file is dealt with
                if (c.then == Then::Delete && taken.Delete() != 0) _exit(3);
            } else {
                // As a stop on another thread finds it: renamed aside, registered.
                const std::string aside = dir.path + ".job.pcl.abcdefgh.aside";
                platform::PutBackOnSignal onStop(aside, name);
                if (rename(name.c_str(), aside.c_str()) != 0) _exit(3);
                if (c.then == Then::StopWithNameTaken) WriteFile(name, "next job");
                raise(SIGTERM);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_EQ(SortedNames(dir.path), c.left);
        if (c.then == Then::StopWithNameTaken) {
            EXPECT_EQ(ReadFile(name), "next job");
            EXPECT_EQ(ReadFile(name + ".kept-1"), "converted");
        } else if (!c.left.empty()) {
            EXPECT_EQ(ReadFile(name), "converted");
        }
    }
}

// A process is gone only when its boot, its id or its start time says so; a
// mark that leaves something unknown, or names a process of another id
// namespace, counts as alive.
TEST(ProcessMark, GoneOnlyWhenTheBootTheIdOrTheStartTimeSaySo) {
    const platform::ProcessMark own = platform::OwnProcessMark();
    ASSERT_GT(own.startTicks, 0u);
    ASSERT_FALSE(own.boot.empty());
    ASSERT_FALSE(own.pidNamespace.empty());
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);

    auto with = [&](auto change) {
        platform::ProcessMark mark = own;
        change(mark);
        return mark;
    };
    struct Case {
        const char* what;
        platform::ProcessMark mark;
        bool gone;
    };
    const Case cases[] = {
        {"this process", own, false},
        {"same id, started at another time", with([](auto& m) { m.startTicks += 1; }), true},
        {"same id, another boot", with([](auto& m) { m.boot = "00000000-0000-0000-0000-000000000000"; }), true},
        {"an id no process has", with([&](auto& m) { m.pid = ended; }), true},
        {"another namespace's id", with([](auto& m) { m.pidNamespace = "pid:[1]"; m.startTicks += 1; }), false},
        {"another namespace, another boot", with([](auto& m) { m.pidNamespace = "pid:[1]"; m.boot = "x"; }), true},
        {"the id alone, alive", platform::ProcessMark{.pid = own.pid}, false},
        {"the id alone, ended", platform::ProcessMark{.pid = ended}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ProcessMarkGone(c.mark), c.gone) << c.what;
}

// Clock ticks since boot, from the kernel's uptime.
double TicksSinceBoot() {
    double seconds = 0;
    FILE* uptime = fopen("/proc/uptime", "r");
    if (uptime) {
        if (fscanf(uptime, "%lf", &seconds) != 1) seconds = 0;
        fclose(uptime);
    }
    return seconds * static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The start time is read past a process name that holds spaces and
// parentheses: it falls between the moments before and after the fork.
TEST(ProcessMark, TheStartTimeIsReadPastAnyProcessName) {
    const double before = TicksSinceBoot();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_NAME, "a) b 3 (c", 0, 0, 0);
        const unsigned long long ticks = platform::OwnProcessMark().startTicks;
        if (write(report[1], &ticks, sizeof ticks) != sizeof ticks) _exit(1);
        pause();
        _exit(0);
    }
    close(report[1]);
    unsigned long long told = 0;
    ASSERT_EQ(read(report[0], &told, sizeof told), static_cast<ssize_t>(sizeof told));
    close(report[0]);
    unsigned long long read = 0;
    EXPECT_TRUE(platform::ProcessStartTicks(child, read));
    const double after = TicksSinceBoot();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_GE(static_cast<double>(read) + 2, before);
    EXPECT_LE(static_cast<double>(read), after + 2);
    EXPECT_EQ(read, told);
}

}  // namespace
