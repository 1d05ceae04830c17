// morapixcli end to end, as a careless user would run it: parallel runs,
// same-named inputs, links, odd names, hostile environments and killed runs
// must never cost a document or leave working files behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "cli_fixture.h"
#include "image_probe.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const Texts kQuick = {"-t", "png", "-x", "72", "-y", "72"};

Texts With(Texts args, const Texts& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Every entry of folder is a complete image: no empty claim, no hidden part.
void ExpectOnlyWholeImages(const std::string& folder) {
    for (const std::string& name : SortedNames(folder)) {
        EXPECT_NE(name.front(), '.') << name;
        EXPECT_NE(DescribeImage(folder + name), "") << name << ", " << ReadFile(folder + name).size() << " bytes";
    }
}

}  // namespace

TEST_F(Morapixcli, ParallelRunsIntoOneFolderKeepEveryImage) {
    MakePcl(dir.path + "x.pcl", 4);
    const std::string out = dir.path + "out/";
    std::vector<std::thread> runs;
    std::vector<RunResult> results(8);
    for (RunResult& result : results)
        runs.emplace_back([&] { result = Cli(With({"-i", dir.path + "x.pcl", "-o", out, "-g", "off"}, kQuick)); });
    for (std::thread& run : runs) run.join();
    for (const RunResult& result : results) EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(SortedNames(out).size(), 32u);
    ExpectOnlyWholeImages(out);
    ExpectNoPagesLeft();
}

TEST_F(Morapixcli, SameNamedInputsOfOneRunNeverOverwriteEachOther) {
    MakePcl(dir.path + "in/a/x.pcl", 1);
    MakePcl(dir.path + "in/b/x.pcl", 2);
    const std::string out = dir.path + "out/";
    RunResult r = Cli(With({"-i", dir.path + "in", "-d", "-o", out, "-w", "-s", "-g", "off"}, kQuick));
    ASSERT_EQ(r.status, 0) << r.err;
    // Both documents are there: one page of a/x.pcl, two of b/x.pcl.
    EXPECT_EQ(SortedNames(out), (Texts{"x_0001.png", "x_0001001.png", "x_0002.png"}));
    EXPECT_FALSE(Exists(dir.path + "in/a/x.pcl"));
    EXPECT_FALSE(Exists(dir.path + "in/b/x.pcl"));
}

TEST_F(Morapixcli, LinksInATreeAndInAPath) {
    // A linked folder inside the tree is not walked, so -s deletes nothing
    // outside it; a linked file is converted and only the link goes.
    MakePcl(dir.path + "tree/a.pcl", 1);
    MakePcl(dir.path + "elsewhere/e.pcl", 1);
    MakePcl(dir.path + "elsewhere/f.pcl", 1);
    fs::create_directory_symlink(dir.path + "elsewhere", dir.path + "tree/linked");
    fs::create_symlink(dir.path + "elsewhere/f.pcl", dir.path + "tree/l.pcl");
    RunResult r = Cli(With({"-i", dir.path + "tree", "-d", "-s", "-o", dir.path + "out", "-g", "off"}, kQuick));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SortedNames(dir.path + "out"), (Texts{"a_0001.png", "l_0001.png"}));
    EXPECT_EQ(SortedNames(dir.path + "tree"), Texts{"linked"});
    EXPECT_EQ(SortedNames(dir.path + "elsewhere"), (Texts{"e.pcl", "f.pcl"}));

    // L/../x.pcl where L is a link: the file system's x.pcl (beside L's
    // target) is the one converted and deleted, not the x.pcl beside L.
    MakePcl(dir.path + "real/x.pcl", 2);
    MakePcl(dir.path + "work/x.pcl", 1);
    fs::create_directories(dir.path + "real/sub");
    fs::create_directory_symlink(dir.path + "real/sub", dir.path + "work/L");
    r = Cli(With({"-i", "L/../x.pcl", "-s", "-g", "off"}, kQuick), dir.path + "work");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SortedNames(dir.path + "real"), (Texts{"sub", "x_0001.png", "x_0002.png"}));
    EXPECT_EQ(SortedNames(dir.path + "work"), (Texts{"L", "x.pcl"}));
}

TEST_F(Morapixcli, TemporaryFoldersOfOtherUsersAndOddTmpdirs) {
    MakePcl(dir.path + "a.pcl", 1);
    struct Case {
        const char* name;
        bool (*prepare)(const std::string& tmp, const std::string& elsewhere);
        std::string tmpdir;  // "" = the fixture's folder
    };
    const std::string uid = std::to_string(getuid());
    const Case cases[] = {
        {"another user's qelt (root only)",
         [](const std::string& t, const std::string&) {
             const std::string q = t + "qelt-" + std::to_string(getuid());
             return getuid() == 0 && mkdir(q.c_str(), 0755) == 0 && chown(q.c_str(), 4242, 4242) == 0;
         },
         ""},
        {"qelt planted as a link",
         [](const std::string& t, const std::string& elsewhere) {
             return symlink(elsewhere.c_str(), (t + "qelt-" + std::to_string(getuid())).c_str()) == 0;
         },
         ""},
        {"TMPDIR as a command", [](const std::string&, const std::string&) { return true; }, "|touch pwned"},
        {"relative TMPDIR", [](const std::string&, const std::string&) { return true; }, "rel-tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir t, elsewhere, cwd;
        if (!c.prepare(t.path, elsewhere.path)) continue;
        const std::string out = cwd.path + "out/";
        RunResult r = Cli(With({"-i", dir.path + "a.pcl", "-o", out, "-g", "off"}, kQuick), cwd.path,
                          {{"TMPDIR", c.tmpdir.empty() ? t.path : c.tmpdir}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SortedNames(out), Texts{"a_0001.png"});
        EXPECT_EQ(SortedNames(cwd.path), Texts{"out"});  // nothing ran, nothing made here
        EXPECT_EQ(SortedNames(elsewhere.path), Texts{});
        for (const std::string& name : SortedNames(t.path)) EXPECT_EQ(name.rfind("qelt-" + uid + "-", 0), std::string::npos) << name;
    }
}

TEST_F(Morapixcli, AStoppedRunLeavesNoWorkingFiles) {
    MakePcl(dir.path + "long.pcl", 40);
    const std::string out = dir.path + "out/";
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(out);
        StartedProgram run = StartProgram({kCli, "-i", dir.path + "long.pcl", "-o", out, "-t", "png", "-x", "150", "-y",
                                           "150", "-g", "off"},
                                          "", {{"TMPDIR", tmp.path}});
        // Stop it once it has begun writing images: they are written in its
        // page folder while the interpreter renders the pages after them.
        auto writingImages = [&] {
            std::error_code gone;  // a folder removed while it is read
            for (const auto& folder : fs::directory_iterator(PageParent(), gone))
                for (const auto& file : fs::directory_iterator(folder.path(), gone))
                    if (file.path().filename().string().rfind("output_", 0) == 0) return true;
            return Exists(out) && !SortedNames(out).empty();
        };
        for (int i = 0; i < 1200 && !writingImages(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(kill(run.pid, signal), 0);
        RunResult r = WaitProgram(run);
        EXPECT_EQ(r.signal, signal);
        if (signal != SIGKILL) {
            ExpectOnlyWholeImages(out);
            ExpectNoPagesLeft();
        } else {
            // Nothing can catch SIGKILL: at most the claimed name of the
            // image under way stays (empty), never a partial file; the next
            // run removes the page folder it left.
            for (const std::string& name : SortedNames(out)) EXPECT_NE(name.front(), '.') << name;
            EXPECT_EQ(SortedNames(PageParent()).size(), 1u);
            MakePcl(dir.path + "small.pcl", 1);
            EXPECT_EQ(Cli(With({"-i", dir.path + "small.pcl", "-g", "off"}, kQuick)).status, 0);
            ExpectNoPagesLeft();
        }
    }
}

TEST_F(Morapixcli, NamesThatAreNotPlainText) {
    // A Latin-1 name and one with a line break convert; the log shows the
    // line break escaped instead of starting a forged line.
    const std::string latin1 = dir.path + "caf\xe9.pcl";
    const std::string broken = dir.path + "a\nStatus=Succeed.pcl";
    MakePcl(latin1, 1);
    MakePcl(broken, 1);
    const std::string log = dir.path + "run.log";
    RunResult r = Cli(With({"-i", latin1, "-i", broken, "-g", log}, kQuick));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(DescribeImage(dir.path + "caf\xe9_0001.png"), "");
    EXPECT_NE(DescribeImage(dir.path + "a\nStatus=Succeed_0001.png"), "");
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("\r\r\nInput=" + dir.path + "a\\nStatus=Succeed.pcl\r\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nStatus=Succeed.pcl"), std::string::npos);
}

TEST_F(Morapixcli, PathsTheSystemRefusesAreReportedWithItsReason) {
    MakePcl(dir.path + "a.pcl", 1);
    WriteFile(dir.path + "file", "x");
    fs::create_symlink(dir.path + "nowhere", dir.path + "dangling");
    ASSERT_EQ(mkfifo((dir.path + "fifo.log").c_str(), 0600), 0);
    const std::string longName(300, 'n');  // a file name may hold at most 255 bytes
    struct Case { Texts args; int status; std::string err; };
    const Case cases[] = {
        {{"-i", dir.path + longName + ".pcl"}, 1, "morapixcli: " + dir.path + longName + ".pcl: File name too long\n"
                                                  "No input file found.\n"},
        {{"-i", dir.path + "a.pcl", "-o", dir.path + longName}, 1,
         "Can't create the output folder " + dir.path + longName + "/: File name too long; no image can be written there.\n"
         "morapixcli: " + dir.path + "a.pcl: can't create the output folder " + dir.path + longName + "/: File name too long\n"},
        {{"-i", dir.path + "a.pcl", "-o", dir.path + "file/out"}, 1,
         "Can't create the output folder " + dir.path + "file/out/: Not a directory; no image can be written there.\n"
         "morapixcli: " + dir.path + "a.pcl: can't create the output folder " + dir.path + "file/out/: Not a directory\n"},
        {{"-i", dir.path + "a.pcl", "-o", dir.path + "dangling"}, 1,
         "Can't create the output folder " + dir.path + "dangling/: it is a link that leads nowhere; no image can be written there.\n"
         "morapixcli: " + dir.path + "a.pcl: can't create the output folder " + dir.path + "dangling/: it is a link that leads nowhere\n"},
        {{"-i", dir.path + "a.pcl", "-g", dir.path + "fifo.log"}, 0, "Can't write the run log: " + dir.path + "fifo.log: it is not a regular file\n"},
        {{"-i", dir.path + "a.pcl", "-g", "/dev/null"}, 0, "Can't write the run log: /dev/null: it is not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RunResult r = Cli(With(c.args, kQuick));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(Exists(dir.path + "nowhere"));
}
