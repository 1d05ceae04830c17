// What happens to a source after its conversion when the file system changes
// under it: a job moved in under the same name, more written to it, a link in
// place of "_converted", a run killed after claiming an output name. Fake
// interpreter and encoder; the seams of ConversionServices act at the moment
// that matters.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "engine/conversion/convert.h"
#include "engine/conversion/monitor.h"
#include "fakes.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace engine;
using fakes::ReadFile;
using fakes::TempDir;
using fakes::WriteFile;
using Texts = std::vector<std::string>;

namespace {

class SourceConsumption : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::ResetEncoder();
        platform::CreateDirectoryPath(data.path + "in/_converted/");
        platform::CreateDirectoryPath(data.path + "in/_failed/");
        platform::CreateDirectoryPath(data.path + "out/");
    }
    ConversionServices Services() {
        ConversionServices services{interpreter.Entry(), &fakes::FakeEncoderApi(), temp.path};
        services.interpreterMessages = [this](std::string_view text) { messages += text; };
        return services;
    }
    ConvertPolicy Monitor(bool deleteSource) {
        ConversionSettings settings;
        settings.formatIndex = 4;
        return MonitorPolicy(settings, {.monitorInputFolder = data.path + "in/",
                                        .monitorOutputFolder = data.path + "out/",
                                        .deleteSource = deleteSource,
                                        .intervalMode = true});
    }
    ConvertPolicy CommandLineDeleting() {
        return CommandLinePolicy({.outputFolder = data.path + "out/", .outputExtension = "png", .deleteSource = true});
    }
    std::string In(const std::string& name) { return data.path + "in/" + name; }

    TempDir temp;
    TempDir data;
    fakes::FakeInterpreter interpreter;
    LogBuffer log;
    std::string messages;
};

// A source is deleted or moved only while its name holds the file that was
// converted, unchanged: the name taken over by another job, or the file
// grown meanwhile, keeps it where it is, and the run says why. The interval
// monitor also removes the outputs of such a conversion, which show a file
// that is no longer there, and leaves the file for a later pass.
TEST_F(SourceConsumption, ASourceReplacedOrChangedDuringItsConversionIsKept) {
    enum class Change { ReplacedByAnotherJob, AppendedTo };
    struct Case { const char* name; std::function<ConvertPolicy()> policy; Change change; const char* logLine; };
    const Case cases[] = {
        {"-s, replaced", [&] { return CommandLineDeleting(); }, Change::ReplacedByAnotherJob, "Source=kept, "},
        {"monitor delete, replaced", [&] { return Monitor(true); }, Change::ReplacedByAnotherJob, nullptr},
        {"monitor move, replaced", [&] { return Monitor(false); }, Change::ReplacedByAnotherJob, nullptr},
        {"-s, appended to", [&] { return CommandLineDeleting(); }, Change::AppendedTo, "Source=kept, "},
        {"monitor move, appended to", [&] { return Monitor(false); }, Change::AppendedTo, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        messages.clear();
        const std::string source = In("job.pcl");
        WriteFile(source, "job 1: ten pages");
        ConversionServices services = Services();
        services.afterRender = [&](const std::string& input) {
            if (c.change == Change::ReplacedByAnotherJob) {
                // A spool reusing names moves the next job in under this one's.
                WriteFile(In("incoming.tmp"), "job 2: five pages");
                ASSERT_EQ(rename(In("incoming.tmp").c_str(), input.c_str()), 0);
            } else {
                FILE* more = fopen(input.c_str(), "ab");
                ASSERT_NE(more, nullptr);
                fputs(", and the rest", more);
                fclose(more);
            }
        };
        const ConvertResult result = ConvertFile(source, c.policy(), services, log);
        const bool monitor = c.logLine == nullptr;
        EXPECT_TRUE(result.sourceChanged);
        EXPECT_EQ(result.movedSourceTo, "");
        EXPECT_NE(ReadFile(source).find(c.change == Change::AppendedTo ? "the rest" : "job 2"), std::string::npos);
        EXPECT_TRUE(platform::ListFileNames(In("_converted/")).empty());
        if (monitor) {
            EXPECT_EQ(result.outcome, ConvertOutcome::SourceChanged);
            EXPECT_TRUE(result.outputs.empty());
            EXPECT_TRUE(platform::ListFileNames(data.path + "out/").empty());
            EXPECT_NE(log.Text().find("[State]: Failed\r\n[Reason]: The source changed while it was converted: its "
                                      "outputs were removed"),
                      std::string::npos) << log.Text();
        } else {
            EXPECT_TRUE(result.Succeeded());
            EXPECT_EQ(platform::ListFileNames(data.path + "out/").size(), 1u);
            EXPECT_NE(messages.find(source + ": the source was kept: it was replaced or changed while it was converted"),
                      std::string::npos) << messages;
            EXPECT_NE(log.Text().find(c.logLine), std::string::npos) << log.Text();
        }
        platform::DeleteFile(source);
        for (const std::string& name : platform::ListFileNames(data.path + "out/"))
            platform::DeleteFile(data.path + "out/" + name);
    }
}

// The interval monitor takes a source kept that way again on a later pass,
// as it is then, and moves it once that conversion is whole: one output in
// the end, that of the file moved.
TEST_F(SourceConsumption, TheIntervalMonitorTakesAReplacedSourceAgain) {
    const std::string source = In("job.pcl");
    WriteFile(source, "job 1");
    struct timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
    StopSignal stop;
    Texts contents;
    MonitorHooks hooks;
    hooks.convert = [&](const std::string& path, RunOutputs& outputs) {
        contents.push_back(ReadFile(path));
        ConversionServices services = Services();
        services.runOutputs = &outputs;
        if (contents.size() == 1)
            services.afterRender = [&](const std::string& input) {
                WriteFile(In("incoming.tmp"), "job 2");
                utimensat(AT_FDCWD, In("incoming.tmp").c_str(), old, 0);
                rename(In("incoming.tmp").c_str(), input.c_str());
            };
        return ConvertFile(path, Monitor(false), services, log);
    };
    MonitorRunSettings run{.inputFolder = data.path + "in", .intervalMode = true, .quietSeconds = 2};
    MonitorWorker worker(run, hooks, stop, log);
    worker.Pass();
    worker.Pass();
    worker.Pass();
    EXPECT_EQ(contents, (Texts{"job 1", "job 2"}));
    EXPECT_EQ(ReadFile(In("_converted/job.pcl")), "job 2");
    EXPECT_EQ(testsupport::SortedNames(data.path + "out"), (Texts{"job_0001.png"}));
}

// A source still open for writing is not consumed, even unchanged since it
// was read; an immutable one that cannot be deleted keeps its success but says why.
TEST_F(SourceConsumption, ASourceHeldOpenOrUndeletableIsKeptAndSaysWhy) {
    const std::string source = In("held.pcl");
    WriteFile(source, "being copied");
    FILE* writer = fopen(source.c_str(), "ab");
    ASSERT_NE(writer, nullptr);
    ConvertResult result = ConvertFile(source, CommandLineDeleting(), Services(), log);
    fclose(writer);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.sourceKept, "it is still open for writing");
    EXPECT_TRUE(platform::IsRegularFile(source));

    // An immutable source: its delete fails.
    const std::string locked = data.path + "locked/";
    platform::CreateDirectoryPath(locked);
    WriteFile(locked + "a.pcl", "x");
    const int fd = open((locked + "a.pcl").c_str(), O_RDONLY);
    int flags = 0;
    const bool immutable = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) {
        if (fd >= 0) close(fd);
        GTEST_SKIP() << "no immutable files here";
    }
    log.Clear();
    result = ConvertFile(locked + "a.pcl", CommandLineDeleting(), Services(), log);
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.sourceKept, "it can't be deleted: Operation not permitted");
    EXPECT_NE(log.Text().find("Source=kept, it can't be deleted: Operation not permitted\r\nStatus=Succeed"),
              std::string::npos) << log.Text();
    EXPECT_NE(messages.find(locked + "a.pcl: the source was kept: it can't be deleted"), std::string::npos) << messages;
}

// A link planted in place of "_converted" does not take the source anywhere.
TEST_F(SourceConsumption, ALinkedConvertedFolderIsRefused) {
    TempDir elsewhere;
    ASSERT_EQ(rmdir(In("_converted").c_str()), 0);
    ASSERT_TRUE(platform::MakeSymbolicLink(elsewhere.path, In("_converted")));
    const std::string source = In("a.pcl");
    WriteFile(source, "x");
    const ConvertResult result = ConvertFile(source, Monitor(false), Services(), log);
    EXPECT_EQ(result.sourceKept, "it can't be moved into _converted: that is a link");
    EXPECT_FALSE(result.sourceChanged);
    EXPECT_TRUE(platform::IsRegularFile(source));
    EXPECT_TRUE(platform::ListFileNames(elsewhere.path).empty());

    // The monitor passes over the files beside such a link without converting
    // them, and says so once.
    StopSignal stop;
    int conversions = 0;
    MonitorHooks hooks;
    hooks.convert = [&](const std::string& path, RunOutputs&) {
        ++conversions;
        return ConvertFile(path, Monitor(false), Services(), log);
    };
    MonitorRunSettings run{.inputFolder = data.path + "in", .intervalMode = true, .quietSeconds = 0};
    log.Clear();
    MonitorWorker worker(run, hooks, stop, log);
    worker.Pass();
    worker.Pass();
    EXPECT_EQ(conversions, 0);
    const std::string line = "[Skipped]: " + In("_converted") + " is a link: the files beside it are passed over\r\n";
    ASSERT_NE(log.Text().find(line), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find(line), log.Text().rfind(line));
}

// In interval mode a file whose print data fails after some pages is
// converted once, not on every pass, until it changes.
TEST_F(SourceConsumption, TheIntervalMonitorPassesOverAFailingFileUntilItChanges) {
    const std::string source = In("job.pcl");
    WriteFile(source, "three good pages, then an error");
    interpreter.pages = 3;
    interpreter.result = 1;  // an error in the print data
    StopSignal stop;
    int conversions = 0;
    MonitorHooks hooks;
    hooks.convert = [&](const std::string& path, RunOutputs& outputs) {
        ++conversions;
        ConversionServices services = Services();
        services.runOutputs = &outputs;
        return ConvertFile(path, Monitor(false), services, log);
    };
    MonitorRunSettings run{.inputFolder = data.path + "in", .intervalMode = true, .quietSeconds = 0};
    MonitorWorker worker(run, hooks, stop, log);
    for (int pass = 0; pass < 3; ++pass) worker.Pass();
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(testsupport::SortedNames(data.path + "out"), (Texts{"job_0001.png", "job_0002.png", "job_0003.png"}));
    const std::string line = "[Skipped]: " + source + " failed: passed over until it changes\r\n";
    ASSERT_NE(log.Text().find(line), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find(line), log.Text().rfind(line));

    // Mended, it is taken again.
    interpreter.result = 0;
    WriteFile(source, "three good pages, mended");
    worker.Pass();
    EXPECT_EQ(conversions, 2);
    EXPECT_TRUE(platform::IsRegularFile(In("_converted/job.pcl")));
}

// A copy that keeps its file open and pauses longer than the quiet time is
// not taken half-written: it is converted once, whole, after its writer closes it.
TEST_F(SourceConsumption, TheMonitorWaitsForAWriterThatHoldsTheFileOpen) {
    const std::string source = In("slow.pcl");
    FILE* writer = fopen(source.c_str(), "wb");
    ASSERT_NE(writer, nullptr);
    fputs("first half", writer);
    fflush(writer);
    struct timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), old, 0), 0);  // quiet for a minute
    StopSignal stop;
    Texts contents;
    MonitorHooks hooks;
    hooks.convert = [&](const std::string& path, RunOutputs&) {
        contents.push_back(ReadFile(path));
        return ConvertFile(path, Monitor(false), Services(), log);
    };
    MonitorRunSettings run{.inputFolder = data.path + "in", .intervalMode = true, .quietSeconds = 2};
    MonitorWorker worker(run, hooks, stop, log);
    worker.Pass();
    worker.Pass();
    EXPECT_EQ(contents, Texts{});
    fputs(", second half", writer);
    fclose(writer);
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
    worker.Pass();
    worker.Pass();
    EXPECT_EQ(contents, Texts{"first half, second half"});
    EXPECT_EQ(ReadFile(In("_converted/slow.pcl")), "first half, second half");

    // A single run has no later pass: it leaves such a file and says so.
    const std::string held = In("held.pcl");
    writer = fopen(held.c_str(), "wb");
    ASSERT_NE(writer, nullptr);
    run.intervalMode = false;
    log.Clear();
    MonitorWorker(run, hooks, stop, log).Pass();
    fclose(writer);
    EXPECT_EQ(contents, Texts{"first half, second half"});
    EXPECT_NE(log.Text().find("[Skipped]: " + held + " is still being written\r\n"), std::string::npos) << log.Text();
}

// A run killed right after it claimed an output's name leaves no file under
// that name, and the next run takes the name as if nothing had happened.
TEST_F(SourceConsumption, ARunKilledAfterClaimingANameLeavesNothingUnderIt) {
    const std::string source = In("doc.pcl");
    WriteFile(source, "x");
    const pid_t child = fork();
    if (child == 0) {
        ConversionServices services = Services();
        services.afterClaim = [](const std::string&) { raise(SIGKILL); };
        ConvertFile(source, CommandLineDeleting(), services, log);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Only the hidden claim of the dead run is there.
    EXPECT_EQ(testsupport::SortedNames(data.path + "out"), (Texts{".doc_0001.png.claim"}));
    EXPECT_TRUE(platform::IsRegularFile(source));

    const ConvertResult again = ConvertFile(source, CommandLineDeleting(), Services(), log);
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(again.outputs, Texts{data.path + "out/doc_0001.png"});
    EXPECT_EQ(testsupport::SortedNames(data.path + "out"), (Texts{"doc_0001.png"}));
    EXPECT_GT(platform::FileSize(data.path + "out/doc_0001.png"), 0);
}

}  // namespace
