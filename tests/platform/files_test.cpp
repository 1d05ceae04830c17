/*
 * Tests the platform file helpers: making folder paths, appending whole blocks to regular files,
 * spotting a writer that holds a file, moving a file into a folder, listing a folder tree, and
 * removing registered paths when a stop signal arrives. Tests that need other processes fork a
 * child that does the work and leaves with _exit. The parent then checks the child's exit status
 * or ending signal, and the files left behind. The signal tests install the cleanup only in the
 * child, so the test process itself is never ended. Each test builds its paths by appending to its
 * own TempDir's path, which ends in '/'.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/signal_cleanup.h"
#include "test_files.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(CreateDirectoryPath, CreatesEveryLevelBeforeTheLastSlash) {
    // Each case gives a path to create, a folder that must exist afterwards, and a path that must
    // not exist, where an empty string means no such check. The part after the last slash counts
    // as a final name, not a folder: "a/b/log.txt" makes "a/b" but no "log.txt", and "a/b" makes
    // only "a". The doubled slash in "a//b/" still yields "a/b".
    struct Case { const char* path; const char* created; const char* notCreated; };
    const Case cases[] = {
        {"a/b/", "a/b", ""},
        {"a/b/log.txt", "a/b", "a/b/log.txt"},
        {"a/b", "a", "a/b"},
        {"a//b/", "a/b", ""},
    };
    for (const Case& c : cases) {
        // A fresh temporary folder per case keeps one case from seeing folders another case made.
        TempDir dir;
        EXPECT_TRUE(platform::CreateDirectoryPath(dir.path + c.path)) << c.path;
        EXPECT_TRUE(platform::IsDirectory(dir.path + c.created)) << c.path;
        if (*c.notCreated) {
            EXPECT_FALSE(platform::NameTaken(dir.path + c.notCreated)) << c.path;
        }
    }
    EXPECT_TRUE(platform::CreateDirectoryPath(""));  // names nothing to create
}

// A regular file in the way makes the call fail, whether a folder is wanted below it or in its
// place.
TEST(CreateDirectoryPath, FailsWhenAFileStandsInTheWay) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.path + "a/file", "x"));
    EXPECT_FALSE(platform::CreateDirectoryPath(dir.path + "a/file/b/"));
    EXPECT_FALSE(platform::CreateDirectoryPath(dir.path + "a/file/"));
    EXPECT_TRUE(platform::CreateDirectoryPath(dir.path + "a/file"));  // the file is the last part: not a folder to make
    // The failed calls left nothing behind below the file.
    EXPECT_FALSE(platform::NameTaken(dir.path + "a/file/b"));
}

TEST(AppendToRegularFile, BlocksFromSeveralProcessesStayWhole) {
    TempDir dir;
    const std::string log = dir.path + "run.log";
    // Six writers times forty blocks of 65536 bytes: the log must end up 15728640 bytes long.
    constexpr int kWriters = 6, kBlocks = 40;
    constexpr std::size_t kBlock = 64 * 1024;  // far above stdio's buffer
    for (int w = 0; w < kWriters; ++w) {
        // A zero from fork marks the child. It leaves through _exit, so atexit handlers and stdio
        // buffers copied from the test process do not run a second time; exit code 1 reports a
        // failed append.
        if (fork() == 0) {
            const std::string block(kBlock, static_cast<char>('a' + w));
            for (int b = 0; b < kBlocks; ++b)
                if (!platform::AppendToRegularFile(log, block)) _exit(1);
            _exit(0);
        }
    }
    // One wait per writer reaps the children in whatever order they finish, and each must have
    // exited normally with 0.
    for (int w = 0; w < kWriters; ++w) {
        int status = 0;
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = ReadFile(log);
    ASSERT_EQ(text.size(), kWriters * kBlocks * kBlock);
    // Steps through the log one block at a time, and each slice must be kBlock copies of its own
    // first byte. An append that was cut or mixed with another process's block would leave a slice
    // that holds two letters.
    for (std::size_t at = 0; at < text.size(); at += kBlock)
        ASSERT_EQ(text.compare(at, kBlock, std::string(kBlock, text[at])), 0) << "block at " << at << " was cut";
}

TEST(AppendToRegularFile, OnlyRegularFilesAreWritten) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path + "fifo").c_str(), 0600), 0);
    fs::create_directory(dir.path + "folder");
    fs::create_symlink(dir.path + "real.log", dir.path + "link.log");
    // Opening a FIFO for writing with no reader would normally block, so the FIFO case also shows
    // that the call does not wait for a reader.
    for (const std::string& path : {dir.path + "fifo", dir.path + "folder", std::string("/dev/null")})
        EXPECT_FALSE(platform::AppendToRegularFile(path, "x")) << path;  // and returns at once
    // The link dangles until this first append creates real.log through it, and the second append
    // adds to the same file, giving "ab".
    EXPECT_TRUE(platform::AppendToRegularFile(dir.path + "link.log", "a"));
    EXPECT_TRUE(platform::AppendToRegularFile(dir.path + "link.log", "b"));
    EXPECT_EQ(ReadFile(dir.path + "real.log"), "ab");
}

// A log path may be a link of ours, but not one that another user planted in a
// shared sticky folder such as /tmp (root would append wherever it points).
TEST(AppendToRegularFile, ALinkPlantedByAnotherUserInAStickyFolderIsRefused) {
    // folderMode is set on the shared folder, otherOwner gives the link a different uid, and
    // followed says whether the append reaches the target. Only the sticky world-writable mode
    // 01777 together with a foreign owner is refused.
    struct Case { const char* name; mode_t folderMode; bool otherOwner; bool followed; };
    const Case cases[] = {
        {"planted in a sticky shared folder", 01777, true, false},
        {"our own link in a sticky shared folder", 01777, false, true},
        {"another user's link in a folder that is not shared", 0755, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string shared = dir.path + "shared/";
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        WriteFile(dir.path + "target", "t");
        fs::create_symlink(dir.path + "target", shared + "run.log");
        // Giving a link another owner takes privilege; without it GTEST_SKIP ends the whole test,
        // including the remaining cases. getuid() + 4242 only has to differ from our own uid.
        if (c.otherOwner && lchown((shared + "run.log").c_str(), getuid() + 4242, getgid()) != 0)
            GTEST_SKIP() << "cannot give a link to another user here";
        // Cleared so that an EACCES seen afterwards comes from this call and not from an earlier
        // one.
        errno = 0;
        EXPECT_EQ(platform::AppendToRegularFile(shared + "run.log", "x"), c.followed);
        EXPECT_EQ(platform::IsPlantedLink(shared + "run.log"), !c.followed);
        if (!c.followed) {
            EXPECT_EQ(errno, EACCES);
        }
        // A refused append leaves the target as "t"; a followed one adds "x".
        EXPECT_EQ(ReadFile(dir.path + "target"), c.followed ? "tx" : "t");
    }
}

TEST(HeldOpenForWriting, OnlyWhileAWriterHoldsTheFile) {
    TempDir dir;
    const std::string file = dir.path + "job.pcl";
    WriteFile(file, "first half");
    EXPECT_FALSE(platform::HeldOpenForWriting(file));
    for (int mode : {O_WRONLY | O_APPEND, O_RDONLY}) {
        // The child reports on ready whether its open worked ('y' or 'n'). It then blocks reading
        // done, whose read returns end-of-file once the parent closes the write end, so the parent
        // decides how long the file stays open.
        int ready[2], done[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        if (child == 0) {
            // The child must drop its own copy of done's write end, or its read would never see
            // end-of-file and the child would hang.
            close(done[1]);
            const int fd = open(file.c_str(), mode);
            char c = fd >= 0 ? 'y' : 'n';
            // A read that returns 0 counts as release. Only a failed write or read error gives
            // exit code 1.
            if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) < 0) _exit(1);
            _exit(0);
        }
        char c = 0;
        // The parent asks only after the child has the file open.
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        ASSERT_EQ(c, 'y');
        EXPECT_EQ(platform::HeldOpenForWriting(file), mode != O_RDONLY) << mode;
        // Closing done[1] releases the child. The waitpid makes sure the child's descriptor is
        // closed before the next round and before the final check.
        close(done[1]);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        // done[1] is already closed, so only the other three ends remain.
        for (int fd : {ready[0], ready[1], done[0]}) close(fd);
    }
    EXPECT_FALSE(platform::HeldOpenForWriting(file));
    EXPECT_EQ(ReadFile(file), "first half");
    // A path that does not exist answers true, the same as a file that is still being written.
    EXPECT_TRUE(platform::HeldOpenForWriting(dir.path + "missing"));
}

// A monitor moves a source into "_converted": never through a link planted
// there, never over a file of that name.
TEST(MoveIntoFolder, RefusesALinkedFolderAndATakenName) {
    TempDir dir;
    fs::create_directory(dir.path + "elsewhere");
    fs::create_directory(dir.path + "real");
    fs::create_directory_symlink(dir.path + "elsewhere", dir.path + "linked");
    WriteFile(dir.path + "a.pcl", "a");
    // The folder is a link to a directory, so the move gives ELOOP with or without the trailing
    // slash.
    EXPECT_EQ(platform::MoveIntoFolder(dir.path + "a.pcl", dir.path + "linked/", "a.pcl"), ELOOP);
    EXPECT_EQ(platform::MoveIntoFolder(dir.path + "a.pcl", dir.path + "linked", "a.pcl"), ELOOP);
    EXPECT_TRUE(fs::is_empty(dir.path + "elsewhere"));
    WriteFile(dir.path + "real/a.pcl", "older");
    // A taken name gives EEXIST and leaves both files as they were, so the source can still be
    // moved under another name.
    EXPECT_EQ(platform::MoveIntoFolder(dir.path + "a.pcl", dir.path + "real/", "a.pcl"), EEXIST);
    EXPECT_EQ(platform::MoveIntoFolder(dir.path + "a.pcl", dir.path + "real/", "a001.pcl"), 0);
    EXPECT_EQ(ReadFile(dir.path + "real/a.pcl"), "older");
    EXPECT_EQ(ReadFile(dir.path + "real/a001.pcl"), "a");
    EXPECT_FALSE(platform::NameTaken(dir.path + "a.pcl"));
}

// Each folder comes back with a trailing '/', and a parent comes before its children. The links
// out and loop are not entered, so neither outside/o nor a second copy of root appears.
TEST(ListTreeFolders, DepthFirstInListingOrderWithoutEnteringLinks) {
    TempDir dir;
    for (const char* folder : {"root/B/x", "root/a", "root/c", "outside/o"}) fs::create_directories(dir.path + folder);
    fs::create_directory_symlink(dir.path + "outside", dir.path + "root/a/out");
    // This link points back at root; following it would repeat the tree without end.
    fs::create_directory_symlink(dir.path + "root", dir.path + "root/c/loop");
    const std::string root = dir.path + "root/";
    EXPECT_EQ(platform::ListTreeFolders(dir.path + "root"),
              (std::vector<std::string>{root, root + "a/", root + "B/", root + "B/x/", root + "c/"}));
}

// Kinds of registration are checked: FolderAndFiles removes the folder with its contents,
// EmptyFile removes only an empty file, and File removes the file. Expected survivors: keep, which
// is only pointed at by a link in pages; unregistered, whose guard is destroyed before the signal;
// and written.png, which has content.
TEST(RemoveOnSignal, AStopSignalRemovesWhatIsRegisteredAndStillEndsTheProcess) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempDir dir;
        WriteFile(dir.path + "pages/page_0001.bmp", "p");
        // The link is removed with the folder, but the file it points to stays.
        fs::create_symlink(dir.path + "keep", dir.path + "pages/input");
        WriteFile(dir.path + "keep", "source");
        // claim.png is empty and written.png is not; both are registered as EmptyFile, and only
        // the empty one goes.
        WriteFile(dir.path + "claim.png", "");
        WriteFile(dir.path + "written.png", "a whole image");
        WriteFile(dir.path + "stale.tmp", "x");
        WriteFile(dir.path + "unregistered", "x");
        const pid_t child = fork();
        if (child == 0) {
            platform::InstallSignalCleanup();
            platform::RemoveOnSignal pages(dir.path + "pages/", platform::RemoveOnSignal::Kind::FolderAndFiles);
            platform::RemoveOnSignal claim(dir.path + "claim.png", platform::RemoveOnSignal::Kind::EmptyFile);
            platform::RemoveOnSignal written(dir.path + "written.png", platform::RemoveOnSignal::Kind::EmptyFile);
            platform::RemoveOnSignal stale(dir.path + "stale.tmp", platform::RemoveOnSignal::Kind::File);
            {
                // This guard is destroyed at the end of its scope, so unregistered is no longer on
                // the list when the signal comes.
                platform::RemoveOnSignal gone(dir.path + "unregistered", platform::RemoveOnSignal::Kind::File);
            }
            // A signal held back while a file is made acts once it is registered.
            std::optional<platform::HoldStopSignals> hold;
            // The raised signal stays pending while the hold exists. The file is made and
            // registered in the meantime, and hold.reset() lets the signal act, so made-while-held
            // is removed too. Reaching _exit(0) would mean the process did not end by the signal.
            hold.emplace();
            raise(signal);
            WriteFile(dir.path + "made-while-held", "");
            platform::RemoveOnSignal made(dir.path + "made-while-held", platform::RemoveOnSignal::Kind::File);
            hold.reset();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The cleanup must end the process by the same signal, not by a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_EQ(testsupport::SortedNames(dir.path), (std::vector<std::string>{"keep", "unregistered", "written.png"})) << signal;
    }
}

// Whether process pid has ended (gone, or a zombie nobody has reaped yet).
bool Ended(int pid) {
    // An unreadable stat file means the process is gone. The command name sits in parentheses and
    // may itself hold ')', so the last ')' is searched. The state letter follows it after one
    // space: in "123 (sleep) Z ...", ')' is at index 10 and line[12] is 'Z'.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A stop ends a child process still running (it would go on writing into the
// page folder) and removes a page folder of many files whole.
TEST(RemoveOnSignal, AStopEndsTheChildProcessAndRemovesALargeFolderWhole) {
    // 20000 empty page files make the folder large. The child registers it, starts sleep 60 as its
    // own child, reports that child's pid and raises SIGTERM.
    TempDir dir;
    const std::string pages = dir.path + "pages/";
    fs::create_directories(pages);
    for (int i = 0; i < 20000; ++i) WriteFile(pages + "page_" + std::to_string(i) + ".bmp", "");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t stopped = fork();
    if (stopped == 0) {
        platform::InstallSignalCleanup();
        platform::RemoveOnSignal folder(pages, platform::RemoveOnSignal::Kind::FolderAndFiles);
        platform::ChildProcess sleeper("/bin/sleep", {"sleep", "60"});
        const int pid = sleeper.Pid();
        // The pid goes out before the raise, so the parent can watch the sleeper after the stopped
        // process has died.
        if (write(report[1], &pid, sizeof pid) != sizeof pid) _exit(1);
        raise(SIGTERM);
        _exit(0);
    }
    // With the parent's write end closed, the read returns 0 instead of hanging if the child dies
    // before writing.
    close(report[1]);
    int sleeper = -1;
    ASSERT_EQ(read(report[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
    close(report[0]);
    int status = 0;
    waitpid(stopped, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(fs::exists(pages));
    // The sleeper is not a child of this process, so waitpid cannot reach it; /proc is polled up
    // to 100 times at 20 ms, about two seconds.
    for (int i = 0; i < 100 && !Ended(sleeper); ++i) usleep(20000);
    EXPECT_TRUE(Ended(sleeper)) << "the child process outlived the stop";
}


// Announced stop signals: SIGTERM and SIGHUP are told through the pipe and do
// nothing more until the program ends for them (the cleanup, then the
// signal's own end); a program that does not end within the grace period, or
// a second signal, ends as an unannounced stop does. SIGINT acts at once.
TEST(AnnounceStopSignals, TheProgramEndsForTheSignalOnceItHasKeptItsRecords) {
    // EndForIt calls EndForStopSignal, WaitPastTheGrace only sleeps, and SecondSignal raises the
    // same signal again. In each case the process must end by the original signal. For SIGINT the
    // raise ends the child at once, so nothing is written and the parent's read sees end-of-file.
    enum class Then { EndForIt, WaitPastTheGrace, SecondSignal };
    const struct {
        int signal;
        Then then;
        bool told;  // the number came through the pipe
    } cases[] = {
        {SIGTERM, Then::EndForIt, true},        {SIGHUP, Then::EndForIt, true},
        {SIGTERM, Then::WaitPastTheGrace, true}, {SIGTERM, Then::SecondSignal, true},
        {SIGINT, Then::EndForIt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + " then " + std::to_string(static_cast<int>(c.then)));
        TempDir dir;
        WriteFile(dir.path + "page.bmp", "p");
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        const pid_t child = fork();
        if (child == 0) {
            platform::InstallSignalCleanup();
            const int fd = platform::AnnounceStopSignals(1);
            platform::RemoveOnSignal page(dir.path + "page.bmp", platform::RemoveOnSignal::Kind::File);
            raise(c.signal);
            unsigned char number = 0;
            // Polls the announced descriptor for one byte up to 100 times at 10 ms; number stays 0
            // if nothing arrives.
            for (int i = 0; i < 100 && read(fd, &number, 1) != 1; ++i) usleep(10000);
            // What the program still sees before it ends: the number, and the page.
            const unsigned char seen[2] = {number, static_cast<unsigned char>(fs::exists(dir.path + "page.bmp"))};
            if (write(told[1], seen, 2) != 2) _exit(1);
            // After the report, each case ends in its own way; sleep(5) leaves room for the grace
            // period or the second signal to end the process first.
            if (c.then == Then::EndForIt) platform::EndForStopSignal(number);
            if (c.then == Then::SecondSignal) raise(c.signal);
            sleep(5);
            _exit(0);
        }
        close(told[1]);
        unsigned char seen[2] = {0, 0};
        // Because the parent closed told[1], this read returns 0 when the child ends without
        // writing.
        const ssize_t got = read(told[0], seen, 2);
        close(told[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        if (c.told) {
            ASSERT_EQ(got, 2);
            EXPECT_EQ(seen[0], c.signal);
            EXPECT_EQ(seen[1], 1) << "the page went before the program had its turn";
        } else {
            EXPECT_EQ(got, 0);  // ended at once
        }
        // Every path leads through the cleanup: the registered page is gone at the end.
        EXPECT_FALSE(fs::exists(dir.path + "page.bmp"));
    }
}
