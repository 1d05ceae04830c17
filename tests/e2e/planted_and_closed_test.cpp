// morapixcli against what others leave in its way: a run log link planted in a
// shared folder, a standard error nobody reads, names that cannot be written.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "cli_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// `morapixcli ... 2>&1 | true`: every message meets a pipe whose reader has gone.
TEST_F(Morapixcli, AClosedStandardErrorEndsTheRunWithItsStatusNotASignal) {
    WriteFile(dir.path + "bad.pcl", "%PDF-1.4 not print data");
    MakePcl(dir.path + "good.pcl", 1);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        setenv("TMPDIR", tmp.path.c_str(), 1);
        execl(kCli.c_str(), kCli.c_str(), "-i", (dir.path + "bad.pcl").c_str(), "-i", (dir.path + "good.pcl").c_str(),
              "-g", "off", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(Exists(dir.path + "good_0001.tif"));  // the run went on past its messages
    ExpectNoPagesLeft();
}

// As root, a run log named through a link that another user planted in a
// sticky, world-writable folder would append wherever that user chose.
TEST_F(Morapixcli, ARunLogLinkPlantedInASharedFolderIsRefused) {
    MakePcl(dir.path + "a.pcl", 1);
    const std::string shared = dir.path + "shared/";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    WriteFile(dir.path + "victim", "untouched");
    fs::create_symlink(dir.path + "victim", shared + "run.log");
    if (lchown((shared + "run.log").c_str(), getuid() + 4242, getgid()) != 0)
        GTEST_SKIP() << "cannot give a link to another user here";
    RunResult r = Cli({"-i", dir.path + "a.pcl", "-g", shared + "run.log"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(dir.path + "victim"), "untouched");
    EXPECT_EQ(r.err, "Can't write the run log: " + shared +
                         "run.log: it is a link that another user made in a shared folder\n");
}

// Failures that used to end with status 1 and no word: each names its input
// and why.
TEST_F(Morapixcli, OutputsThatCannotBeWrittenNameTheInputAndTheReason) {
    MakePcl(dir.path + "a.pcl", 1);
    const std::string longInput = dir.path + std::string(250, 'n') + ".pcl";  // a 254-character name
    fs::copy_file(dir.path + "a.pcl", longInput);
    fs::create_directories(dir.path + "out/a_0001.tif");  // a folder under the output's name
    struct Case { Texts args; std::string input; std::string why; };
    const Case cases[] = {
        {{"-i", dir.path + "a.pcl", "-o", dir.path + "out", "-w"}, dir.path + "a.pcl",
         "cannot write " + dir.path + "out/a_0001.tif: Is a directory"},
        {{"-i", longInput, "-s"}, longInput, "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(c.input.rfind('/') + 1, 20));
        RunResult r = Cli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("morapixcli: " + c.input + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_TRUE(Exists(c.input));
    }
    EXPECT_TRUE(fs::is_directory(dir.path + "out/a_0001.tif"));
}

}  // namespace
}  // namespace e2e
