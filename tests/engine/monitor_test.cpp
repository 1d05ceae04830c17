// The folder monitor's passes and runs on real folders, with the fake
// interpreter and encoder: what a pass finds, where sources go, stops, files
// still being written, the status texts and the log records.
#include "engine/conversion/monitor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>
#include <thread>

#include "engine/files/naming.h"
#include "fakes.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace engine;
using fakes::Encoder;
using fakes::ReadFile;
using fakes::TempDir;
using fakes::WriteFile;
using Texts = std::vector<std::string>;

namespace {

// Sets a file's modification time back, as a file written a while ago has it.
void Age(const std::string& path, int seconds = 60) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[0].tv_sec -= seconds;
    times[1].tv_sec -= seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::ResetEncoder();
        run.inputFolder = data.path + "in";  // without its slash: the first scan adds it
        run.outputFolder = data.path + "out";
        platform::CreateDirectoryPath(data.path + "in/");
        platform::CreateDirectoryPath(data.path + "out/");
    }

    // A print file in the input folder, written a minute ago.
    std::string Source(const std::string& relative, const std::string& content = "PCL") {
        const std::string path = data.path + "in/" + relative;
        platform::CreateDirectoryPath(path);
        WriteFile(path, content);
        Age(path);
        return path;
    }

    MonitorWorker Worker() {
        MonitorHooks hooks;
        hooks.convert = [this](const std::string& path, RunOutputs& passOutputs) {
            // A source whose name says "empty" has no pages.
            interpreter.pages = path.find("empty") != std::string::npos ? 0 : 1;
            interpreter.result = 0;
            for (const auto& [word, result] : interpreterResults)
                if (path.find(word) != std::string::npos) interpreter.result = result;
            converted.push_back(path);
            contents.push_back(ReadFile(path));
            if (onConvert) onConvert(path);
            MonitorOptions monitor{run.inputFolder, run.outputFolder, keepStructure, deleteSource,
                                   run.intervalMode, existingPolicy, askSaveAs};
            ConversionSettings settings;
            settings.formatIndex = 4;
            ConversionServices services{interpreter.Entry(), &fakes::FakeEncoderApi(), temp.path, &passOutputs};
            services.afterRender = afterRender;
            return ConvertFile(path, MonitorPolicy(settings, monitor), services, log);
        };
        hooks.status = [this](const std::string& text) { statuses.push_back(text); };
        // What the log held each time the worker wrote it out.
        hooks.flushLog = [this] { flushed.push_back(log.Text()); };
        hooks.afterConversion = [this](const std::string& folder) {
            const bool written = !flushed.empty() && flushed.back() == log.Text();
            events.push_back("after " + folder + (written ? "" : " before the log was written"));
        };
        hooks.waitASecond = [this] {
            events.push_back("second");
            if (onSecond) onSecond();
        };
        return MonitorWorker(run, hooks, stop, log);
    }

    Texts Outputs() { return testsupport::SortedNames(data.path + "out"); }
    std::string In(const std::string& relative) { return data.path + "in/" + relative; }

    TempDir temp;
    TempDir data;
    fakes::FakeInterpreter interpreter;
    MonitorRunSettings run;
    bool keepStructure = false;
    bool deleteSource = false;
    std::map<std::string, int> interpreterResults;  // what the interpreter returns for a source whose name holds the word
    ExistingFilePolicy existingPolicy = ExistingFilePolicy_CreateNewFile;
    SaveAsPrompt askSaveAs;
    std::function<void(const std::string&)> afterRender;  // each conversion's, once its interpreter has run
    StopSignal stop;
    LogBuffer log;
    Texts converted, contents, statuses, events, flushed;
    std::function<void(const std::string&)> onConvert;
    std::function<void()> onSecond;  // after each second of the wait between passes
};

TEST_F(MonitorTest, APassFindsPrintFilesOwnFilesBeforeSubfolders) {
    for (const char* name : {"b.pcl", "A.PCL", "d.Px3", "e.prn", "f.pxl", "c.pcl.bak", "notes.txt", "sub/g.pcl",
                             "sub/deeper/h.PRN", "_FAILED/x.pcl", "_converted/y.pcl", "sub/_Converted/z.pcl",
                             "Folder.pcl/i.pcl"})
        Source(name);
    ASSERT_EQ(symlink((data.path + "in/sub").c_str(), (data.path + "in/link").c_str()), 0);
    ASSERT_EQ(mkfifo((data.path + "in/pipe.pcl").c_str(), 0600), 0);

    const Texts ownFiles = {In("A.PCL"), In("b.pcl"), In("d.Px3"), In("e.prn"), In("f.pxl")};
    struct Case { bool subfolders; Texts expected; };
    const Case cases[] = {
        {false, ownFiles},
        {true, [&] {
             Texts all = ownFiles;
             for (const char* name : {"Folder.pcl/i.pcl", "sub/g.pcl", "sub/deeper/h.PRN"}) all.push_back(In(name));
             return all;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subfolders ? "with subfolders" : "without subfolders");
        converted.clear();
        run.includeSubfolders = c.subfolders;
        MonitorWorker worker = Worker();
        worker.Pass();
        EXPECT_EQ(converted, c.expected);
        EXPECT_EQ(worker.Settings().inputFolder, data.path + "in/");
    }
    // A single run moves nothing and makes no _converted or _failed folder.
    EXPECT_TRUE(platform::IsRegularFile(In("b.pcl")));
    EXPECT_FALSE(platform::NameTaken(In("Folder.pcl/_converted")));
}

TEST_F(MonitorTest, SingleRunConvertsFlushesThenRunsTheActionWithTheOutputFolder) {
    const std::string a = Source("a.pcl"), b = Source("b.pcl");
    Worker().Run();
    EXPECT_EQ(converted, (Texts{a, b}));
    EXPECT_EQ(Outputs(), (Texts{"a_0001.png", "b_0001.png"}));
    EXPECT_EQ(statuses, (Texts{"Current: " + a, "Current: " + b, "Converted: 2, failed: 0"}));
    const std::string out = data.path + "out/";
    const std::regex records("\r\n\\[Time\\]: \\d{4}/\\d\\d/\\d\\d \\d{1,2}:\\d\\d:\\d\\d\r\n"
                             "\\[Input\\]: " + a + "\r\n\\[Output\\]: " + out + "\r\n\\[State\\]: Succeed\r\n"
                             "\\[Input\\]: " + b + "\r\n\\[Output\\]: " + out + "\r\n\\[State\\]: Succeed\r\n");
    EXPECT_TRUE(std::regex_match(log.Text(), records)) << log.Text();
    // Each file's records are written out as soon as it is done, the time
    // header with the first; all of them before the action, which may end
    // the program.
    const std::string recordOfA = log.Text().substr(0, log.Text().find("[Input]: " + b));
    ASSERT_GE(flushed.size(), 2u);
    EXPECT_EQ(flushed[0], recordOfA);
    EXPECT_EQ(flushed[1], log.Text());
    EXPECT_EQ(events, (Texts{"after " + data.path + "out"}));
    EXPECT_TRUE(platform::IsRegularFile(a));
}

TEST_F(MonitorTest, AnEmptyFolderShowsItsMessageAndStillRunsTheAction) {
    Source("readme.txt");
    Worker().Run();
    EXPECT_EQ(statuses, (Texts{"Current: Please add more supported files to the folder!"}));
    EXPECT_TRUE(log.Empty());
    EXPECT_EQ(events.back(), "after " + data.path + "out");

    // A folder that cannot be listed is the same empty pass.
    statuses.clear();
    run.inputFolder = data.path + "gone/";
    run.intervalMode = true;
    Worker().Pass();
    EXPECT_EQ(statuses, (Texts{"Current: Please add more supported files to the folder!"}));
}

TEST_F(MonitorTest, IntervalModeMovesSourcesOutSoTheNextPassFindsNothing) {
    run.intervalMode = true;
    run.includeSubfolders = true;
    const std::string a = Source("a.pcl"), empty = Source("sub/empty.pcl");
    Source("_converted/a.pcl", "earlier a");  // the name is taken in _converted
    MonitorWorker worker = Worker();
    worker.Pass();
    EXPECT_EQ(converted, (Texts{a, empty}));
    EXPECT_EQ(ReadFile(In("_converted/a001.pcl")), "PCL");
    EXPECT_EQ(ReadFile(In("_converted/a.pcl")), "earlier a");
    EXPECT_TRUE(platform::IsRegularFile(In("sub/_failed/empty.pcl")));
    EXPECT_TRUE(platform::IsDirectory(In("sub/_converted")));

    converted.clear();
    statuses.clear();
    worker.Pass();
    EXPECT_TRUE(converted.empty());
    EXPECT_EQ(statuses, (Texts{"Current: Please add more supported files to the folder!"}));
    EXPECT_EQ(Outputs(), (Texts{"a_0001.png"}));
}

TEST_F(MonitorTest, SourcesAreDeletedOnlyWhenEveryOutputWasWritten) {
    deleteSource = true;
    for (bool interval : {false, true}) {
        SCOPED_TRACE(interval ? "interval" : "single run");
        fakes::ResetEncoder();
        run.intervalMode = interval;
        const std::string good = Source("good.pcl");
        const std::string bad = Source("zbad.pcl");
        Encoder().failRunOfHandle = 2;  // the second file's output is not written
        statuses.clear();
        Worker().Pass();
        // The status line ends with the failure's reason; a single run counts its files.
        const std::string failure = "Last failure: " + bad + ": The encoder could not convert page 1";
        EXPECT_EQ(statuses.back(), interval ? failure : "Converted: 1, failed: 1. " + failure);
        EXPECT_FALSE(platform::NameTaken(good));
        // Kept in place in a single run; moved to _failed in interval mode.
        EXPECT_EQ(platform::IsRegularFile(bad), !interval);
        EXPECT_EQ(platform::IsRegularFile(In("_failed/zbad.pcl")), interval);
        platform::DeleteFile(bad);
    }
}

TEST_F(MonitorTest, ASourceThatCannotLeaveIsPassedOverForTheRestOfTheRunAndLoggedOnce) {
    run.intervalMode = true;
    WriteFile(In("_converted"), "a file where the folder should be");
    // A line break in the name is logged escaped: it cannot start a record of its own.
    const std::string a = Source("a\n[State]: Succeed.pcl");
    MonitorWorker worker = Worker();
    worker.Pass();
    worker.Pass();
    worker.Pass();
    EXPECT_EQ(converted, (Texts{a}));
    EXPECT_EQ(Outputs(), (Texts{"a\n[State]: Succeed_0001.png"}));
    const std::string skipped =
        "[Skipped]: " + In("a\\n[State]: Succeed.pcl") + " could not leave the monitored folder\r\n";
    const std::string& text = log.Text();
    ASSERT_NE(text.find(skipped), std::string::npos) << text;
    EXPECT_EQ(text.find(skipped), text.rfind(skipped));
    EXPECT_EQ(text.find("[Time]"), text.rfind("[Time]"));  // passes that convert nothing add no record
}

// A file that fails in a way that would come again, the same, is tried once
// and then passed over until its size or time changes: the interpreter
// refused it, crashed on it or was stopped by its watchdog (all a failed
// interpreter call here), or its print data ends in an error after a page.
TEST_F(MonitorTest, AFailedFileIsTriedOncePerChange) {
    run.intervalMode = true;
    interpreterResults = {{"refused", -1}, {"crashing", -1}, {"hanging", -1}, {"print-error", 1}};
    const Texts failing = {Source("crashing.pcl"), Source("hanging.pcl"), Source("print-error.pcl"),
                           Source("refused.pcl")};
    const std::string good = Source("good.pcl");
    MonitorWorker worker = Worker();
    for (int pass = 0; pass < 3; ++pass) worker.Pass();
    Texts once = failing;
    once.insert(once.begin() + 1, good);
    EXPECT_EQ(converted, once);
    EXPECT_EQ(Outputs(), (Texts{"good_0001.png", "print-error_0001.png"}));
    const std::string& text = log.Text();
    for (const std::string& path : failing) {
        const std::string skipped = "[Skipped]: " + path + " failed: passed over until it changes\r\n";
        ASSERT_NE(text.find(skipped), std::string::npos) << text;
        EXPECT_EQ(text.find(skipped), text.rfind(skipped));
    }
    EXPECT_NE(text.find("[State]: Failed\r\n[Reason]: The interpreter could not process the file"),
              std::string::npos) << text;
    for (const std::string& path : failing) EXPECT_TRUE(platform::IsRegularFile(path)) << path;

    // A new time, or more data, and the file is tried once again.
    converted.clear();
    Age(failing[0], 120);
    WriteFile(failing[3], "PCL, corrected");
    Age(failing[3]);
    for (int pass = 0; pass < 2; ++pass) worker.Pass();
    EXPECT_EQ(converted, (Texts{failing[0], failing[3]}));
}

TEST_F(MonitorTest, AFileStillBeingWrittenIsConvertedOnceWholeOnALaterPass) {
    run.intervalMode = true;
    const std::string early = Source("a.pcl");
    const std::string copying = data.path + "in/b.pcl";
    WriteFile(copying, "first half");  // modified just now
    // A file whose size changes between the scan and its turn, even with an old time.
    const std::string growing = Source("c.pcl", "old");
    onConvert = [&](const std::string& path) {
        if (path != early) return;
        WriteFile(growing, "old and more");
        Age(growing);
    };
    MonitorWorker worker = Worker();
    worker.Pass();
    EXPECT_EQ(converted, (Texts{early}));

    WriteFile(copying, "first half, second half");
    Age(copying);
    worker.Pass();
    EXPECT_EQ(converted, (Texts{early, copying, growing}));
    EXPECT_EQ(contents, (Texts{"PCL", "first half, second half", "old and more"}));
    EXPECT_EQ(Outputs(), (Texts{"a_0001.png", "b_0001.png", "c_0001.png"}));

    // A single run converts what it finds.
    run.intervalMode = false;
    converted.clear();
    const std::string fresh = data.path + "in/d.pcl";
    WriteFile(fresh, "new");
    Worker().Pass();
    EXPECT_EQ(converted, (Texts{fresh}));
}

// A file appended to while it is converted is not concluded: the outputs of
// that conversion go, it counts neither way, and a later pass converts it once
// it has stayed the same. One set of outputs is left, and "Ask always" has
// nothing to ask, as no earlier output holds the name.
TEST_F(MonitorTest, AFileAppendedToDuringItsConversionEndsWithOneSetOfOutputs) {
    run.intervalMode = true;
    existingPolicy = ExistingFilePolicy_AskAlways;
    int questions = 0;
    askSaveAs = [&](const std::string&, RendixFormat) -> std::optional<std::string> {
        ++questions;
        return std::nullopt;
    };
    const std::string chunky = Source("chunky.pcl", "first part");
    afterRender = [&](const std::string& input) {
        if (converted.size() == 1) WriteFile(input, "first part, second part");
    };
    MonitorWorker worker = Worker();
    worker.Pass();
    EXPECT_TRUE(Outputs().empty());
    EXPECT_EQ(statuses.back(), "");  // no failure to show
    EXPECT_TRUE(platform::IsRegularFile(chunky));
    EXPECT_NE(log.Text().find("[Reason]: The source changed while it was converted"), std::string::npos) << log.Text();

    worker.Pass();  // changed just now: not yet quiet
    EXPECT_EQ(converted.size(), 1u);

    Age(chunky);
    worker.Pass();
    worker.Pass();
    EXPECT_EQ(contents, (Texts{"first part", "first part, second part"}));
    EXPECT_EQ(Outputs(), (Texts{"chunky_0001.png"}));
    EXPECT_EQ(ReadFile(In("_converted/chunky.pcl")), "first part, second part");
    EXPECT_EQ(questions, 0);

    // A file removed while it is converted has not changed: its outputs are
    // the only ones it will have.
    const std::string gone = Source("gone.pcl");
    afterRender = [&](const std::string& input) { platform::DeleteFile(input); };
    worker.Pass();
    EXPECT_EQ(Outputs(), (Texts{"chunky_0001.png", "gone_0001.png"}));
    EXPECT_FALSE(platform::NameTaken(gone));
}

TEST_F(MonitorTest, AStopDuringAConversionFinishesThatFileOnly) {
    for (bool interval : {false, true}) {
        SCOPED_TRACE(interval ? "interval" : "single run");
        stop.Clear();
        converted.clear();
        events.clear();
        run.intervalMode = interval;
        const std::string a = Source("a.pcl"), b = Source("b.pcl");
        onConvert = [&](const std::string&) { stop.Request(); };
        Worker().Run();
        EXPECT_EQ(converted, (Texts{a}));
        EXPECT_TRUE(events.empty());  // no action after a stopped run
        EXPECT_EQ(statuses.back(), "");
        EXPECT_TRUE(platform::IsRegularFile(b));
    }
}

TEST_F(MonitorTest, AStopDuringTheWaitEndsTheRunAfterTheSecondUnderWay) {
    run.intervalMode = true;
    run.intervalSeconds = 30;
    int seconds = 0;
    onSecond = [&] {
        if (++seconds == 2) stop.Request();
    };
    Worker().Run();
    EXPECT_EQ(events, (Texts{"second", "second"}));  // the stop is seen before a third second
    EXPECT_EQ(statuses.size(), 1u);                  // no further pass
}

// Passes are a second apart at least, however short the interval asked for:
// back to back they would keep a processor busy on an unchanged folder.
TEST_F(MonitorTest, IntervalPassesAreASecondApartAtLeastAndNoneFollowAnEarlyStop) {
    run.intervalMode = true;
    stop.Request();
    Worker().Run();
    EXPECT_TRUE(statuses.empty());

    struct Case { int interval; std::vector<std::size_t> passesAtEachSecond; };
    const Case cases[] = {
        {0, {1, 2, 3}},
        {-3, {1, 2, 3}},
        {2, {1, 1, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        stop.Clear();
        statuses.clear();
        run.intervalSeconds = c.interval;
        std::vector<std::size_t> passesAtEachSecond;
        onSecond = [&] {
            passesAtEachSecond.push_back(statuses.size());  // each pass of the empty folder says so once
            if (statuses.size() == 3) stop.Request();
        };
        Worker().Run();
        EXPECT_EQ(passesAtEachSecond, c.passesAtEachSecond);
        EXPECT_EQ(statuses.size(), 3u);
    }
}

// The wait between passes ends at the stop request, not at the end of its time.
TEST(StopSignal, ARequestWakesAWaitingThread) {
    StopSignal stop;
    EXPECT_FALSE(stop.WaitFor(std::chrono::milliseconds(0)));
    bool woken = false;
    std::thread waiter([&] { woken = stop.WaitFor(std::chrono::hours(1)); });
    stop.Request();
    waiter.join();
    EXPECT_TRUE(woken);
    stop.Clear();
    EXPECT_FALSE(stop.Requested());
}

}  // namespace
