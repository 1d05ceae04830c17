// morapixcli when the system fails it while an output is given its name: a
// disk that cannot sync, a rename or link that is refused, and a stop in the
// middle of a copy onto a file system without unnamed temporary files; and
// when another job comes in under a source's name as -s deletes it. The
// calls are made to fail or pause by a small preloaded library
// (syscall_faults.c).
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "cli_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A folder on /dev/shm: the page folder there and the outputs on the test's
// own file system make every output a copy from one file system to another.
struct ShmFolder {
    std::string path;
    ShmFolder() {
        std::string pattern = "/dev/shm/pixmora-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path = pattern + "/";
    }
    ~ShmFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    bool OnAnotherFileSystemThan(const std::string& other) const {
        struct stat here{}, there{};
        return !path.empty() && stat(path.c_str(), &here) == 0 && stat(other.c_str(), &there) == 0 &&
               here.st_dev != there.st_dev;
    }
};

// The environment of a run under the fault library. AddressSanitizer wants
// its runtime first among the loaded libraries; the library only wraps calls,
// so that order does not matter to it.
std::map<std::string, std::string> Faults(std::map<std::string, std::string> env) {
    env["LD_PRELOAD"] = SYSCALL_FAULTS;
    const char* asan = getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
    return env;
}

std::string PageParentIn(const std::string& tmpdir) { return tmpdir + "qelt-" + std::to_string(getuid()) + "/"; }

void ExpectEmptyOrGone(const std::string& folder) {
    if (Exists(folder)) {
        EXPECT_EQ(SortedNames(folder), Texts{}) << folder;
    }
}

// Each call that gives an output its name fails once in turn: the run says
// which input failed and why, ends with status 1, leaves nothing in the
// output folder (no output, no hidden copy, no claim; an earlier output that
// -w would replace stays as it was) and keeps the source that -s would have
// deleted.
TEST_F(Morapixcli, AFailedCallWhileAnOutputIsNamedFailsTheInputAndLeavesNoOutput) {
    ShmFolder shm;
    const std::string input = dir.path + "in/a.pcl";
    MakePcl(input, 1);
    const std::string out = dir.path + "out/";
    struct Case {
        const char* call;
        int error;
        bool copied;  // the page folder is on another file system
        bool replaces;  // -w over an earlier output: a plain rename
    };
    const Case cases[] = {
        {"fsync", EIO, true, false},  // the copy onto the output's file system
        {"renameat2", EPERM, false, false},
        {"link", EPERM, false, false},  // where there is no exclusive rename
        {"rename", EACCES, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        if (c.copied && !shm.OnAnotherFileSystemThan(dir.path)) {
            ADD_FAILURE() << "no tmpfs on /dev/shm beside " << dir.path;
            continue;
        }
        fs::remove_all(out);
        fs::create_directories(out);
        if (c.replaces) WriteFile(out + "a_0001.png", "earlier");
        const std::string tmpdir = c.copied ? shm.path : tmp.path;
        Texts args = {"-i", input, "-o", out, "-s", "-t", "png", "-g", "off"};
        if (c.replaces) args.push_back("-w");
        RunResult r = Cli(args, "",
                          Faults({{"TMPDIR", tmpdir},
                                  {"FAULT_CALL", c.call},
                                  {"FAULT_ERRNO", std::to_string(c.error)},
                                  {"FAULT_UNDER", out}}));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("morapixcli: " + input + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::strerror(c.error)), std::string::npos) << r.err;
        EXPECT_EQ(SortedNames(out), c.replaces ? Texts{"a_0001.png"} : Texts{});
        if (c.replaces) {
            EXPECT_EQ(ReadFile(out + "a_0001.png"), "earlier");
        }
        EXPECT_TRUE(Exists(input));
        ExpectEmptyOrGone(PageParentIn(tmpdir));
    }
}

// Without unnamed temporary files (FUSE, NFS, SMB) a copy is written under a
// hidden name in the output folder. A stop during that copy removes it along
// with the claim and the page folder; a kill leaves both, and the next run
// sweeps them with the claim and writes the output whole.
TEST_F(Morapixcli, AStopOrKillDuringACopyWithoutUnnamedFilesLeavesNoHiddenPartialFile) {
    ShmFolder shm;
    if (!shm.OnAnotherFileSystemThan(dir.path)) GTEST_SKIP() << "no tmpfs on /dev/shm beside " << dir.path;
    const std::string input = dir.path + "a.pcl";
    MakePcl(input, 1);
    const std::string out = dir.path + "out/";
    auto partialCopy = [&out] {
        for (const fs::directory_entry& e : fs::directory_iterator(out)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with(".") && name.ends_with(".tmp") && e.file_size() > 0) return true;
        }
        return false;
    };
    const Texts args = {kCli, "-i", input, "-o", out, "-t", "bmp", "-g", "off"};
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        fs::remove_all(out);
        fs::create_directories(out);
        // An uncompressed BMP of about 6 MB: a hundred slowed writes of the copy.
        StartedProgram run = StartProgram(args, "",
                                          Faults({{"TMPDIR", shm.path},
                                                  {"FAULT_NO_TMPFILE", "1"},
                                                  {"FAULT_SLOW_WRITE_UNDER", out},
                                                  {"FAULT_SLOW_WRITE_MS", "50"}}),
                                          RunLimits{.wallSeconds = 120});
        bool copying = false;
        for (int i = 0; i < 1200 && !copying; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            copying = partialCopy();
        }
        ASSERT_TRUE(copying) << "no hidden partial copy appeared in " << out;
        kill(run.pid, signal);
        RunResult r = WaitProgram(run);
        EXPECT_NE(r.status, 0) << r.err;
        if (signal == SIGTERM) {
            EXPECT_EQ(SortedNames(out), Texts{});
            ExpectEmptyOrGone(PageParentIn(shm.path));
        } else {
            EXPECT_EQ(SortedNames(out).size(), 2u);  // the claim and the partial copy
        }
        EXPECT_TRUE(Exists(input));

        r = RunProgram(args, "", Faults({{"TMPDIR", shm.path}, {"FAULT_NO_TMPFILE", "1"}}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SortedNames(out), Texts{"a_0001.bmp"});
        ExpectEmptyOrGone(PageParentIn(shm.path));
    }
}

// -s deletes the file it converted and nothing else. Another job renamed in
// over the source at the last moment is kept: just before the source is taken
// from its name, it is the file taken, found not to be the one converted, and
// put back; just before the delete, it is not touched at all.
TEST_F(Morapixcli, ASourceRenamedOverJustBeforeItsDeleteIsKept) {
    struct Case {
        const char* pausedCall;
        bool told;  // the run says the source was kept
    };
    const Case cases[] = {{"renameat2", true}, {"unlink", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pausedCall);
        TempDir run;
        const std::string in = run.path + "in/", out = run.path + "out/", mark = run.path + "paused";
        MakePcl(in + "job.pcl", 1);
        MakePcl(in + "next.tmp", 2);
        const std::string next = ReadFile(in + "next.tmp");
        fs::create_directories(out);
        StartedProgram cli = StartProgram({kCli, "-i", in + "job.pcl", "-o", out, "-s", "-t", "png", "-g", "off"}, "",
                                          Faults({{"TMPDIR", tmp.path},
                                                  {"FAULT_PAUSE_CALL", c.pausedCall},
                                                  {"FAULT_PAUSE_UNDER", in},
                                                  {"FAULT_PAUSE_MARK", mark}}),
                                          RunLimits{.wallSeconds = 120});
        bool paused = false;
        for (int i = 0; i < 1200 && !paused; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            paused = Exists(mark);
        }
        ASSERT_TRUE(paused) << "the run never reached " << c.pausedCall;
        ASSERT_EQ(rename((in + "next.tmp").c_str(), (in + "job.pcl").c_str()), 0);
        ASSERT_EQ(unlink(mark.c_str()), 0);
        RunResult r = WaitProgram(cli);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SortedNames(in), Texts{"job.pcl"});
        EXPECT_EQ(ReadFile(in + "job.pcl"), next);
        EXPECT_EQ(r.err.find(in + "job.pcl: the source was kept: it was replaced or changed while it was converted") !=
                      std::string::npos,
                  c.told)
            << r.err;
        EXPECT_EQ(SortedNames(out), Texts{"job_0001.png"});
    }
}

}  // namespace
}  // namespace e2e
