// The conversion pipeline in its three callers' forms, on a fake interpreter
// and a fake encoder library.
#include "engine/conversion/convert.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/page_files.h"
#include "fakes.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace engine;
using fakes::Encoder;
using fakes::ReadFile;
using fakes::TempDir;
using fakes::WriteFile;

namespace {

class ConvertFileTest : public ::testing::Test {
protected:
    void SetUp() override { fakes::ResetEncoder(); }

    ConversionServices Services() {
        return {interpreter.Entry(), &fakes::FakeEncoderApi(), temp.path};
    }
    OptionsSender Options() {
        return [](int h) { fakes::RecordEncoderCall("options " + std::to_string(h)); };
    }
    // The convert page writing beside each input.
    ConvertPageChoices PageChoices(ExistingFilePolicy existing = ExistingFilePolicy_CreateNewFile) {
        return {.existingFilePolicy = existing, .status = Status(), .sendOptions = Options()};
    }
    StatusSink Status() {
        return [this](const std::string& text) { statuses.push_back(text); };
    }
    ConversionSettings Settings(int formatIndex, int multiPage = 0) {
        ConversionSettings s;
        s.formatIndex = formatIndex;
        s.multiPage = multiPage;
        s.xDpi = 300;
        s.yDpi = 200;
        return s;
    }
    std::string Input(const std::string& relative) {
        const std::string path = data.path + relative;
        platform::CreateDirectoryPath(path);
        WriteFile(path, "PCL");
        return path;
    }
    ConvertResult Run(const std::string& input, const ConvertPolicy& policy) {
        return ConvertFile(input, policy, Services(), log);
    }
    // The monitor in interval mode, deleting converted sources.
    MonitorOptions DeletingMonitor() {
        return {.monitorInputFolder = data.path,
                .monitorOutputFolder = data.path + "out/",
                .keepFolderStructure = false,
                .deleteSource = true,
                .intervalMode = true,
                .sendOptions = Options()};
    }
    // The command line with -s on an input that fails: reported and logged as
    // failed, and the source stays.
    void ExpectCommandLineFailsAndKeepsTheSource(const std::string& input) {
        log.Clear();
        EXPECT_FALSE(Run(input, CommandLinePolicy({.outputFolder = data.path + "o/",
                                                   .outputExtension = "png",
                                                   .deleteSource = true,
                                                   .sendOptions = Options()})).Succeeded());
        EXPECT_EQ(log.Text(), "Input=" + input + "\r\nOutput=" + data.path + "o/\r\nStatus=Failed\r\n");
        EXPECT_TRUE(platform::IsRegularFile(input));
    }
    // No page folder may outlive its conversion.
    void ExpectNoPageFolderLeft() {
        EXPECT_TRUE(platform::ListFolderNames(PageParent()).empty());
        EXPECT_TRUE(platform::ListFileNames(PageParent()).empty());
    }
    std::string PageParent() const { return temp.path + "qelt-" + std::to_string(getuid()) + "/";
    }

    TempDir temp;
    TempDir data;
    fakes::FakeInterpreter interpreter;
    std::vector<std::string> statuses;
    LogBuffer log;
};

using Texts = std::vector<std::string>;

// The calls one job received, in order ("create 2", "set 2 1 ...", ...).
Texts CallsOfHandle(int handle) {
    const std::string h = std::to_string(handle);
    Texts mine;
    for (const std::string& call : Encoder().calls) {
        const std::size_t space = call.find(' ');
        if (call.compare(space + 1, h.size() + 1, h + " ") == 0 || call.substr(space + 1) == h) mine.push_back(call);
    }
    return mine;
}

// The page folder an interpreter call wrote into, from its "-sOutputFile=" entry.
std::string PageFolderOf(const Texts& argv) { return argv[3].substr(13, argv[3].rfind('/') + 1 - 13); }

// Every entry of folder, hidden ones included, by name.
Texts Entries(const std::string& folder) {
    Texts names = platform::ListFileNames(folder);
    for (const std::string& sub : platform::ListFolderNames(folder)) names.push_back(sub + "/");
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ConvertFileTest, ConvertPageOneJobPerPage) {
    interpreter.pages = 3;
    const std::string input = Input("in/report.pcl");
    ConvertResult result = Run(input, ConvertPagePolicy(Settings(4), PageChoices()));

    EXPECT_TRUE(result.Succeeded());
    // Each page the interpreter finishes brings the bar closer to half way;
    // each output settled moves it on from there.
    EXPECT_EQ(statuses, (Texts{"1", "25", "33", "37", "66", "83", "100", "Completed"}));
    const std::string folder = data.path + "in/";
    EXPECT_EQ(result.outputs, (Texts{folder + "report_0001.png", folder + "report_0002.png", folder + "report_0003.png"}));
    EXPECT_EQ(ReadFile(folder + "report_0002.png"), "[page 2]");
    EXPECT_EQ(log.Text(), "[Input]: " + input + "\r\n[Output]: " + folder + "\r\n[State]: Succeed\r\n");

    // The interpreter saw the six entries, and each job its calls in order.
    ASSERT_EQ(interpreter.calls.size(), 1u);
    const Texts& argv = interpreter.calls[0];
    ASSERT_EQ(argv.size(), 6u);
    EXPECT_EQ(argv[4], "-r300x200");
    const std::string pageFolder = PageFolderOf(argv);
    EXPECT_EQ(argv[5], pageFolder + "input");
    EXPECT_EQ(interpreter.inputTargets, Texts{input});
    const Texts calls = CallsOfHandle(1);
    ASSERT_EQ(calls.size(), 6u);
    // The job writes in the page folder; its output is moved to its name
    // after the run.
    EXPECT_EQ(CallsOfHandle(1), (Texts{"create 1", "set 1 1 " + pageFolder + "output_1",
                                      "add 1 " + pageFolder + "page_0001.bmp", "options 1", "run 1", "release 1"}));
    // Pages went to the encoder while the interpreter still ran, and nothing
    // else is left beside the outputs.
    EXPECT_GT(interpreter.encoderCallsAtReturn, 0u);
    EXPECT_EQ(Entries(folder), (Texts{"report.pcl", "report_0001.png", "report_0002.png", "report_0003.png"}));
    EXPECT_TRUE(platform::IsRegularFile(input));
    ExpectNoPageFolderLeft();
}

// Page jobs may run side by side; whatever order they end in, names, outputs
// and percentages follow the pages, and every job sees its calls in order.
TEST_F(ConvertFileTest, PageJobsOnSeveralThreadsKeepPageOrder) {
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        fakes::ResetEncoder();
        Encoder().slowRunOfHandle = 1;  // the first page ends last
        statuses.clear();
        interpreter.pages = 7;
        const std::string input = Input("doc.pcl");
        ConversionServices services = Services();
        services.encoderThreads = threads;
        ConvertResult result = ConvertFile(input, ConvertPagePolicy(Settings(4), PageChoices(ExistingFilePolicy_Overwrite)),
                                           services, log);

        EXPECT_TRUE(result.Succeeded());
        EXPECT_EQ(statuses, (Texts{"1", "25", "33", "37", "40", "41", "42", "43", "57", "64", "71", "78", "85", "92",
                                   "100", "Completed"}));
        ASSERT_EQ(result.outputs.size(), 7u);
        for (int page = 1; page <= 7; ++page) {
            const std::string name = "doc_000" + std::to_string(page);
            EXPECT_EQ(result.outputs[page - 1], data.path + name + ".png");
            EXPECT_EQ(ReadFile(data.path + name + ".png"), "[page " + std::to_string(page) + "]");
            const Texts calls = CallsOfHandle(page);
            ASSERT_EQ(calls.size(), 6u);
            EXPECT_EQ(calls[0], "create " + std::to_string(page));
            EXPECT_EQ(calls[1], "set " + std::to_string(page) + " 1 " + PageFolderOf(interpreter.calls.back()) +
                                    "output_" + std::to_string(page));
            EXPECT_EQ(calls[2].rfind("add " + std::to_string(page) + " /", 0), 0u) << calls[2];
            EXPECT_EQ(calls[2].substr(calls[2].rfind('/') + 1), "page_000" + std::to_string(page) + ".bmp");
            EXPECT_EQ(Texts(calls.begin() + 3, calls.end()),
                      (Texts{"options " + std::to_string(page), "run " + std::to_string(page),
                             "release " + std::to_string(page)}));
        }
        // One thread is the plain sequence: each job released before the next is created.
        if (threads == 1) {
            EXPECT_EQ(Encoder().calls[6], "create 2");
        }
        ExpectNoPageFolderLeft();
    }
}

// A long document never holds all its pages in the page folder: each page
// file goes once its job is done with it.
TEST_F(ConvertFileTest, APageFileIsRemovedOnceItsOutputIsWritten) {
    for (int threads : {1, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        fakes::ResetEncoder();
        interpreter.pages = 12;
        interpreter.mostPageFiles = 0;
        ConversionServices services = Services();
        services.encoderThreads = threads;
        const ConvertResult result = ConvertFile(
            Input("long.pcl"), ConvertPagePolicy(Settings(4), PageChoices(ExistingFilePolicy_Overwrite)), services, log);
        EXPECT_TRUE(result.Succeeded());
        EXPECT_EQ(result.outputs.size(), 12u);
        EXPECT_EQ(result.pages, 12) << "pages removed once encoded still count as rendered";
        EXPECT_EQ(ReadFile(data.path + "long_0012.png"), "[page 12]");
        // The page just written, and one in the hands of each thread.
        EXPECT_LE(interpreter.mostPageFiles, static_cast<std::size_t>(threads + 1));
        ExpectNoPageFolderLeft();
    }
}

// The bar moves while the interpreter renders, before the page count is
// known, and never goes back: every value is written once, rising.
TEST_F(ConvertFileTest, ConvertPageProgressMovesWithThePagesAndNeverGoesBack) {
    interpreter.pages = 150;
    Run(Input("big.pcl"), ConvertPagePolicy(Settings(0), PageChoices()));
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(Texts(statuses.end() - 2, statuses.end()), (Texts{"100", "Completed"}));
    std::vector<int> values;
    for (auto status = statuses.begin(); status != statuses.end() - 1; ++status) values.push_back(std::stoi(*status));
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), std::less_equal<int>())) << ::testing::PrintToString(statuses);
    // Before encoding (below half way): the start and more than two values more.
    EXPECT_GT(std::count_if(values.begin(), values.end(), [](int v) { return v < 50; }), 3);
    // Encoding: every value from half way to 100.
    EXPECT_EQ(std::count_if(values.begin(), values.end(), [](int v) { return v >= 50; }), 51);
}

TEST_F(ConvertFileTest, MultiPageTiffHoldsEveryPageInPageOrder) {
    interpreter.pages = 12;
    interpreter.reverseWriteOrder = true;  // found only by the collection after the run
    const std::string input = Input("report.pcl");
    mkdir((data.path + "out").c_str(), 0777);
    ConvertResult result = Run(input, ConvertPagePolicy(Settings(6, 1), {.toDestinationFolder = true,
                                                                          .destinationFolder = data.path + "out",
                                                                          .status = Status(),
                                                                          .sendOptions = Options()}));

    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(statuses, (Texts{"1", "50", "80", "100", "Completed"}));
    EXPECT_EQ(result.outputs, Texts{data.path + "out/report.tif"});
    std::string expected;
    for (int page = 1; page <= 12; ++page) expected += "[page " + std::to_string(page) + "]";
    EXPECT_EQ(ReadFile(data.path + "out/report.tif"), expected);
    const Texts& calls = Encoder().calls;
    ASSERT_EQ(calls.size(), 1u + 2u + 12u + 3u);
    // Written in the page folder, and moved to its name once complete.
    ASSERT_EQ(calls[1].rfind("set 1 2 " + temp.path, 0), 0u) << calls[1];
    EXPECT_EQ(calls[2], "set 1 11 1");
    EXPECT_EQ(Texts(calls.end() - 3, calls.end()), (Texts{"options 1", "run 1", "release 1"}));
}

// A multi-page TIFF whose pages are reported as they are written takes each
// page once the next one is complete, and removes its file; the last page
// joins the job when it runs.
TEST_F(ConvertFileTest, MultiPageTiffAppendsEachPageOnceTheNextIsWritten) {
    interpreter.pages = 12;
    interpreter.mostPageFiles = 0;
    ConvertResult result = Run(Input("report.pcl"), ConvertPagePolicy(Settings(6, 1), PageChoices(ExistingFilePolicy_Overwrite)));

    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.pages, 12);
    EXPECT_EQ(statuses,
              (Texts{"1", "25", "33", "37", "40", "41", "42", "43", "44", "45", "46", "50", "80", "100", "Completed"}));
    std::string expected;
    for (int page = 1; page <= 12; ++page) expected += "[page " + std::to_string(page) + "]";
    EXPECT_EQ(ReadFile(data.path + "report.tif"), expected);
    // The page held back, and the one just written.
    EXPECT_EQ(interpreter.mostPageFiles, 2u);

    const Texts& calls = Encoder().calls;
    ASSERT_EQ(calls.size(), 4u + 11u + 3u);
    EXPECT_EQ(calls[0], "create 1");
    EXPECT_EQ(calls[2], "set 1 11 1");
    // The options go first: the job writes each page as it comes.
    EXPECT_EQ(calls[3], "options 1");
    const std::string folder = PageFolderOf(interpreter.calls.at(0));
    for (int page = 1; page <= 11; ++page)
        EXPECT_EQ(calls[3 + page], "append 1 " + PageFilePath(folder, page));
    EXPECT_EQ(Texts(calls.end() - 3, calls.end()),
              (Texts{"add 1 " + PageFilePath(folder, 12), "run 1", "release 1"}));
    ExpectNoPageFolderLeft();
}

// Pages appended while the interpreter went on make no file when it then
// fails: the job never runs, and the TIFF it was writing goes with the page
// folder.
TEST_F(ConvertFileTest, MultiPageTiffOfAFailedInterpreterRunIsNeverWritten) {
    interpreter.pages = 4;
    interpreter.result = -1;
    const std::string input = Input("bad.pcl");
    WriteFile(data.path + "bad.tif", "old");
    const ConvertResult result = Run(input, ConvertPagePolicy(Settings(6, 1), PageChoices(ExistingFilePolicy_Overwrite)));
    EXPECT_EQ(result.outcome, ConvertOutcome::InterpreterFailed);
    EXPECT_GT(interpreter.encoderCallsAtReturn, 0u);
    const Texts& calls = Encoder().calls;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("append 1 "); }), 3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "run 1"), 0);
    EXPECT_EQ(calls.back(), "release 1");
    EXPECT_EQ(Entries(data.path), (Texts{"bad.pcl", "bad.tif"}));
    EXPECT_EQ(ReadFile(data.path + "bad.tif"), "old");
    ExpectNoPageFolderLeft();
}

TEST_F(ConvertFileTest, AnOutputTheEncoderDidNotWriteFailsTheFileAndKeepsTheSource) {
    struct Case { const char* name; int pages; int multiPage; int refuse; int failRun; int failAppend; Texts statuses; std::string reason; };
    const Case cases[] = {
        {"multi-page, no handle", 3, 1, 1, 0, 0, {"1", "25", "33", "37", "Failed"}, "The encoder could not take the pages"},
        {"multi-page, the run failed", 3, 1, 0, 1, 0, {"1", "25", "33", "37", "50", "80", "Failed"}, "The encoder could not write " + data.path + "a.tif"},
        {"multi-page, an append failed", 4, 1, 0, 0, 2, {"1", "25", "33", "37", "40", "Failed"}, "The encoder could not write " + data.path + "a.tif"},
        {"per page, one handle refused", 2, 0, 1, 0, 0, {"1", "25", "33", "75", "100", "Failed"}, "The encoder could not convert page 1"},
        {"per page, a run failed", 2, 0, 0, 2, 0, {"1", "25", "33", "75", "100", "Failed"}, "The encoder could not convert page 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::ResetEncoder();
        Encoder().refuseHandles = c.refuse;
        Encoder().failRunOfHandle = c.failRun;
        Encoder().failAppendNumber = c.failAppend;
        statuses.clear();
        log.Clear();
        interpreter.pages = c.pages;
        const std::string input = Input("a.pcl");
        ConvertResult desktop = Run(input, ConvertPagePolicy(Settings(6, c.multiPage), PageChoices(ExistingFilePolicy_Overwrite)));
        EXPECT_EQ(desktop.outcome, ConvertOutcome::OutputsMissing);
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(desktop.reason, c.reason);
        EXPECT_NE(log.Text().find("[State]: Failed\r\n[Reason]: " + c.reason + "\r\n"), std::string::npos) << log.Text();
        // A failed append ends the job's appends; no run follows.
        if (c.failAppend > 0) {
            const Texts& calls = Encoder().calls;
            EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("append"); }),
                      c.failAppend);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "run 1"), 0);
        }

        // The command line with -s must not delete a source whose outputs are missing.
        fakes::ResetEncoder();
        Encoder().refuseHandles = c.refuse;
        Encoder().failRunOfHandle = c.failRun;
        Encoder().failAppendNumber = c.failAppend;
        log.Clear();
        ConvertResult cli = Run(input, CommandLinePolicy({.outputFolder = data.path,
                                                          .outputExtension = "tif",
                                                          .multiPageTiff = c.multiPage == 1,
                                                          .overwriteExisting = true,
                                                          .deleteSource = true,
                                                          .sendOptions = Options()}));
        EXPECT_FALSE(cli.Succeeded());
        EXPECT_TRUE(platform::IsRegularFile(input));
        EXPECT_EQ(log.Text().substr(log.Text().size() - 15), "Status=Failed\r\n");
        ExpectNoPageFolderLeft();
    }
}

// The interpreter fails after writing two pages, whose jobs have already run
// while it went on: none of their outputs is left, no file they were to
// replace is touched, and the source stays where it is.
TEST_F(ConvertFileTest, InterpreterFailureInEveryCaller) {
    interpreter.pages = 2;
    interpreter.result = -1;
    const std::string input = Input("bad.pcl");
    WriteFile(data.path + "bad_0001.png", "old");

    ConvertResult page = Run(input, ConvertPagePolicy(Settings(4), PageChoices(ExistingFilePolicy_Overwrite)));
    EXPECT_EQ(page.outcome, ConvertOutcome::InterpreterFailed);
    EXPECT_TRUE(page.outputs.empty());
    EXPECT_EQ(statuses, (Texts{"1", "25", "33", "Failed"}));
    EXPECT_EQ(log.Text(), "[Input]: " + input + "\r\n[State]: Failed\r\n[Reason]: The interpreter could not process the file\r\n");
    EXPECT_GT(interpreter.encoderCallsAtReturn, 0u);
    EXPECT_EQ(Entries(data.path), (Texts{"bad.pcl", "bad_0001.png"}));
    EXPECT_EQ(ReadFile(data.path + "bad_0001.png"), "old");

    const MonitorOptions monitor = DeletingMonitor();
    mkdir((data.path + "_failed").c_str(), 0777);
    mkdir((data.path + "out").c_str(), 0777);
    log.Clear();
    EXPECT_EQ(Run(input, MonitorPolicy(Settings(4), monitor)).outcome, ConvertOutcome::InterpreterFailed);
    EXPECT_TRUE(platform::IsRegularFile(input));  // neither deleted nor moved
    EXPECT_EQ(Entries(data.path + "out/"), Texts{});

    mkdir((data.path + "o").c_str(), 0777);
    ExpectCommandLineFailsAndKeepsTheSource(input);
    EXPECT_EQ(Entries(data.path + "o/"), Texts{});
    ExpectNoPageFolderLeft();
}

// The interpreter reads the input through a link in the page folder; what it
// reports names the user's file, even when a name arrives split in pieces.
TEST_F(ConvertFileTest, InterpreterMessagesNameTheInputNotItsLink) {
    const std::string input = Input("in dir/a\nb.pcl");
    ConversionServices services = Services();
    Texts heard;
    services.interpreterMessages = [&](std::string_view text) { heard.emplace_back(text); };
    services.interpreter = [](const InterpreterRequest& request) {
        const std::string name = request.arguments.back();
        const InterpreterMessageSink& messages = request.messages;
        messages("Unable to open " + name.substr(0, 4));
        messages(name.substr(4) + " for reading.\nWarning: " + name + " and ");
        messages(name + "\nno line end");
        return -1;
    };
    const std::string shown = data.path + "in dir/a\\nb.pcl";  // a line break in a name is written escaped
    EXPECT_EQ(ConvertFile(input, CommandLinePolicy({.outputFolder = data.path}), services, log).outcome,
              ConvertOutcome::InterpreterFailed);
    EXPECT_EQ(heard, (Texts{"Unable to open " + shown + " for reading.\n",
                            "Warning: " + shown + " and " + shown + "\n", "no line end"}));
    // The last line the interpreter said is the reason; the run log's Reason=
    // line is the command line's to write.
    EXPECT_EQ(log.Text().find("Reason"), std::string::npos);
    log.Clear();
    const ConvertResult page = ConvertFile(input, ConvertPagePolicy(Settings(4), PageChoices()), services, log);
    EXPECT_EQ(page.reason, "no line end");
    EXPECT_EQ(log.Text(), "[Input]: " + shown + "\r\n[State]: Failed\r\n[Reason]: " + page.reason + "\r\n");

    // A message that starts with the input's name gives the reason without it:
    // the reason stands beside that name already.
    log.Clear();
    services.interpreter = [](const InterpreterRequest& request) {
        request.messages(request.arguments.back() + ": not a PCL or PCL XL print file\n");
        return -1;
    };
    EXPECT_EQ(ConvertFile(input, ConvertPagePolicy(Settings(4), PageChoices()), services, log).reason,
              "not a PCL or PCL XL print file");
}

// The reason of a failure is the interpreter's own error in words: a PCL XL
// error report gives its error and operator, never the byte position alone;
// the notices around an error count only when nothing else was said.
TEST_F(ConvertFileTest, TheReasonIsTheInterpretersErrorInWords) {
    const std::string xlReport = "INPUT: Warning interpreter exited with error code -986\nFlushing to end of job\n"
                                 "PCL XL error\n    Subsystem:  KERNEL\n    Error:      ExtraData\n"
                                 "    Operator:   ReadImage\n    Position:   12\nfile position of error = 371\n";
    struct Case {
        const char* what;
        std::string said;  // "INPUT" stands for the file the interpreter was given
        int result, pages;
        ConvertOutcome outcome;
        std::string reason;
    };
    const Case cases[] = {
        {"a PCL XL error after a page", xlReport, 1, 1, ConvertOutcome::PrintDataError,
         "PCL XL error ExtraData in operator ReadImage"},
        {"a PCL XL error on the first page", xlReport, 1, 0, ConvertOutcome::PrintDataError,
         "PCL XL error ExtraData in operator ReadImage"},
        {"a report without its operator", "PCL XL error\n    Error:      IllegalTag\nfile position of error = 9\n", 1,
         1, ConvertOutcome::PrintDataError, "PCL XL error IllegalTag"},
        {"only the error code", "INPUT: Warning interpreter exited with error code -991\nFlushing to end of job\n", 1,
         0, ConvertOutcome::PrintDataError, "The print data holds an error: the interpreter ended the job with error code -991"},
        {"the data cut short", "INPUT: the print data is cut short (inside a data transfer)\n", 1, 1,
         ConvertOutcome::PrintDataError, "The print data is cut short (inside a data transfer)"},
        {"what the interpreter printed", "INPUT: Warning interpreter exited with error code -1\nrange check in ESC*c\n",
         1, 1, ConvertOutcome::PrintDataError, "The print data holds an error: range check in ESC*c"},
        {"nothing said", "", 1, 1, ConvertOutcome::PrintDataError, "The print data holds an error"},
        {"a crash", "INPUT: the interpreter stopped unexpectedly (signal 11)\n", -1, 0,
         ConvertOutcome::InterpreterFailed, "the interpreter stopped unexpectedly (signal 11)"},
        {"a failure without a word", "", -1, 0, ConvertOutcome::InterpreterFailed,
         "The interpreter could not process the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        interpreter.result = c.result;
        interpreter.pages = c.pages;
        ConversionServices services = Services();
        services.interpreterMessages = [](std::string_view) {};
        services.interpreter = [&c, entry = services.interpreter](const InterpreterRequest& request) {
            std::string said = c.said;
            for (auto at = said.find("INPUT"); at != std::string::npos; at = said.find("INPUT"))
                said.replace(at, 5, request.arguments.back());
            if (!said.empty()) request.messages(said);
            return c.result < 0 ? c.result : entry(request);
        };
        const ConvertResult result =
            ConvertFile(Input("x.pcl"), ConvertPagePolicy(Settings(4), PageChoices()), services, log);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.reason, c.reason);
    }
}

// A file can make the interpreter repeat itself without end: the first
// hundred lines of its messages go on, then how many more were left out, then
// the last line (the reason); a line without end is cut, so nothing piles up.
TEST_F(ConvertFileTest, AFilesMessagesAreBoundedAndKeepTheirLastLine) {
    const std::string input = Input("loud.pcl");
    ConversionServices services = Services();
    Texts heard;
    services.interpreterMessages = [&](std::string_view text) { heard.emplace_back(text); };
    struct Case {
        int lines;  // said before the last one
        Texts tail;  // what follows the first hundred
    };
    const Case cases[] = {
        {99, {"the reason\n"}},
        {100, {"the reason\n"}},
        {101, {input + ": 1 more lines of messages were left out\n", "the reason\n"}},
        {5000, {input + ": 4900 more lines of messages were left out\n", "the reason\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        heard.clear();
        services.interpreter = [&c](const InterpreterRequest& request) {
            // Each line in two pieces, split within the input's link.
            const std::string link = request.arguments.back();
            const InterpreterMessageSink& messages = request.messages;
            for (int i = 0; i < c.lines; ++i) {
                messages(link.substr(0, 3));
                messages(link.substr(3) + ": warning " + std::to_string(i) + "\n");
            }
            messages("the reason\n");
            return -1;
        };
        const ConvertResult result = ConvertFile(input, ConvertPagePolicy(Settings(4), PageChoices()), services, log);
        EXPECT_EQ(result.reason, "the reason");
        const std::size_t passed = std::min(c.lines, 100);
        ASSERT_EQ(heard.size(), passed + c.tail.size());
        for (std::size_t i = 0; i < passed; ++i) EXPECT_EQ(heard[i], input + ": warning " + std::to_string(i) + "\n");
        EXPECT_EQ(Texts(heard.begin() + static_cast<long>(passed), heard.end()), c.tail);
    }

    // Megabytes without a line break: cut into lines of a few kilobytes,
    // bounded like any others.
    heard.clear();
    services.interpreter = [](const InterpreterRequest& request) {
        for (int i = 0; i < 10; ++i) request.messages(std::string(1'000'000, 'w'));
        request.messages("\nthe reason\n");
        return -1;
    };
    EXPECT_EQ(ConvertFile(input, ConvertPagePolicy(Settings(4), PageChoices()), services, log).reason,
              "the reason");
    ASSERT_EQ(heard.size(), 102u);
    for (const std::string& line : heard) EXPECT_LE(line.size(), 4096u);
    EXPECT_TRUE(heard.front() == std::string(4095, 'w') + "\n") << heard.front().size();
    EXPECT_NE(heard[100].find(" more lines of messages were left out\n"), std::string::npos);
    EXPECT_EQ(heard.back(), "the reason\n");
}

TEST_F(ConvertFileTest, AnErrorInThePrintDataWritesItsPagesButFailsInEveryCaller) {
    interpreter.pages = 2;  // the pages before the error
    interpreter.result = 1;
    const std::string input = Input("broken.pcl");

    ConvertResult page = Run(input, ConvertPagePolicy(Settings(4), PageChoices()));
    EXPECT_EQ(page.outcome, ConvertOutcome::PrintDataError);
    EXPECT_EQ(page.outputs, (Texts{data.path + "broken_0001.png", data.path + "broken_0002.png"}));
    EXPECT_EQ(statuses, (Texts{"1", "25", "33", "75", "100", "Failed"}));
    EXPECT_EQ(log.Text(), "[Input]: " + input + "\r\n[Output]: " + data.path +
                              "\r\n[State]: Failed\r\n[Reason]: The print data holds an error\r\n");

    // Neither the monitor (deleting, in interval mode) nor -s touches the source.
    const MonitorOptions monitor = DeletingMonitor();
    mkdir((data.path + "_converted").c_str(), 0777);
    mkdir((data.path + "_failed").c_str(), 0777);
    EXPECT_EQ(Run(input, MonitorPolicy(Settings(4), monitor)).outcome, ConvertOutcome::PrintDataError);
    EXPECT_TRUE(platform::IsRegularFile(input));
    ExpectCommandLineFailsAndKeepsTheSource(input);
    ExpectNoPageFolderLeft();
}

TEST_F(ConvertFileTest, NoPageFailureLogsTheOutputFolderAndRemovesThePageFolder) {
    interpreter.pages = 0;
    const std::string input = Input("empty.pcl");
    ConvertResult result = Run(input, ConvertPagePolicy(Settings(4), PageChoices()));
    EXPECT_EQ(result.outcome, ConvertOutcome::NoPages);
    EXPECT_EQ(statuses, (Texts{"1", "Failed"}));
    EXPECT_EQ(log.Text(), "[Input]: " + input + "\r\n[Output]: " + data.path +
                              "\r\n[State]: Failed\r\n[Reason]: The print data holds no page\r\n");
    ExpectNoPageFolderLeft();

    log.Clear();
    Run(input, CommandLinePolicy({.outputFolder = data.path, .outputExtension = "png", .sendOptions = Options()}));
    EXPECT_EQ(log.Text(), "Input=" + input + "\r\nOutput=" + data.path + "\r\nStatus=Failed\r\n");
}

TEST_F(ConvertFileTest, MonitorIntervalModeMovesSourcesWithoutEverReplacingAFile) {
    mkdir((data.path + "in").c_str(), 0777);
    mkdir((data.path + "in/_converted").c_str(), 0777);
    mkdir((data.path + "in/_failed").c_str(), 0777);
    MonitorOptions monitor{.monitorInputFolder = data.path + "in/",
                           .monitorOutputFolder = data.path + "out",
                           .keepFolderStructure = false,
                           .deleteSource = false,
                           .intervalMode = true,
                           .sendOptions = Options()};
    mkdir((data.path + "out").c_str(), 0777);
    auto policy = MonitorPolicy(Settings(4), monitor);

    const std::string good = Input("in/a.pcl");
    ConvertResult converted = Run(good, policy);
    EXPECT_TRUE(converted.Succeeded());
    EXPECT_EQ(converted.outputFolder, data.path + "out/");  // typed without its trailing slash
    EXPECT_TRUE(platform::IsRegularFile(data.path + "out/a_0001.png"));
    EXPECT_EQ(converted.movedSourceTo, data.path + "in/_converted/a.pcl");
    EXPECT_FALSE(platform::NameTaken(good));

    // The same name is already in _converted (twice): the source takes the
    // first free numbered name there and the files already there stay as they are.
    Input("in/a.pcl");
    WriteFile(data.path + "in/_converted/a001.pcl", "older 2");
    EXPECT_EQ(Run(good, policy).movedSourceTo, data.path + "in/_converted/a002.pcl");
    EXPECT_FALSE(platform::NameTaken(good));
    EXPECT_EQ(ReadFile(data.path + "in/_converted/a001.pcl"), "older 2");
    EXPECT_EQ(ReadFile(data.path + "in/_converted/a002.pcl"), "PCL");

    interpreter.pages = 0;
    const std::string empty = Input("in/empty.pcl");
    ConvertResult failed = Run(empty, policy);
    EXPECT_EQ(failed.outcome, ConvertOutcome::NoPages);
    EXPECT_TRUE(platform::IsRegularFile(data.path + "in/_failed/empty.pcl"));
    EXPECT_FALSE(platform::NameTaken(empty));

    // Outputs not all written: the source goes to _failed, never deleted, even
    // with "Delete source file when success".
    interpreter.pages = 1;
    fakes::ResetEncoder();
    Encoder().refuseHandles = 1;
    const std::string half = Input("in/half.pcl");
    MonitorOptions deleting = monitor;
    deleting.deleteSource = true;
    ConvertResult missing = Run(half, MonitorPolicy(Settings(4), deleting));
    EXPECT_EQ(missing.outcome, ConvertOutcome::OutputsMissing);
    EXPECT_EQ(ReadFile(data.path + "in/_failed/half.pcl"), "PCL");
    EXPECT_FALSE(platform::NameTaken(half));
    ExpectNoPageFolderLeft();
}

TEST_F(ConvertFileTest, MonitorDeletesTheSourceRatherThanMovingIt) {
    mkdir((data.path + "_converted").c_str(), 0777);
    mkdir((data.path + "out").c_str(), 0777);
    const std::string input = Input("a.pcl");
    const MonitorOptions monitor = DeletingMonitor();
    EXPECT_TRUE(Run(input, MonitorPolicy(Settings(4), monitor)).Succeeded());
    EXPECT_FALSE(platform::NameTaken(input));
    EXPECT_FALSE(platform::NameTaken(data.path + "_converted/a.pcl"));
}

TEST_F(ConvertFileTest, MonitorKeepsTheFolderStructureBelowTheLeadingRootOnly) {
    interpreter.pages = 0;  // the mirrored folder is made even for a file without pages
    const std::string input = Input("in/sub/in/x.pcl");
    MonitorOptions monitor{.monitorInputFolder = data.path + "in/",
                           .monitorOutputFolder = data.path + "out/",
                           .keepFolderStructure = true,
                           .deleteSource = false,
                           .intervalMode = false,
                           .sendOptions = Options()};
    ConvertResult result = Run(input, MonitorPolicy(Settings(4), monitor));
    EXPECT_EQ(result.outputFolder, data.path + "out/sub/in/");
    EXPECT_TRUE(platform::IsDirectory(data.path + "out/sub/in"));
    EXPECT_TRUE(platform::IsRegularFile(input));  // not interval mode: left alone
}

TEST_F(ConvertFileTest, AskAlwaysAsksOncePerTakenOutput) {
    interpreter.pages = 3;
    const std::string input = Input("r.pcl");
    for (int page = 1; page <= 2; ++page) WriteFile(data.path + "r_000" + std::to_string(page) + ".gif", "old");
    Texts asked;
    SaveAsPrompt prompt = [&](const std::string& candidate, RendixFormat format) -> std::optional<std::string> {
        asked.push_back(candidate);
        EXPECT_EQ(format, RENDIX_FORMAT_GIF);
        if (asked.size() == 1) return data.path + "chosen.name";
        return std::nullopt;
    };
    ConvertResult result = Run(input, ConvertPagePolicy(Settings(5), {.existingFilePolicy = ExistingFilePolicy_AskAlways,
                                                                    .askSaveAs = prompt,
                                                                    .status = Status(),
                                                                    .sendOptions = Options()}));
    EXPECT_EQ(asked, (Texts{data.path + "r_0001.gif", data.path + "r_0002.gif"}));
    EXPECT_EQ(result.outputs, (Texts{data.path + "chosen.name", data.path + "r_0002001.gif", data.path + "r_0003.gif"}));
    EXPECT_EQ(ReadFile(data.path + "r_0001.gif"), "old");
}

TEST_F(ConvertFileTest, CommandLineNamesAndDeletesTheSourceOnlyAfterSuccess) {
    const std::string input = Input("in/re%port.pcl");
    const std::string out = data.path + "out/";
    mkdir(out.c_str(), 0777);
    auto keep = CommandLinePolicy({.outputFolder = out, .outputExtension = "png", .sendOptions = Options()});
    EXPECT_TRUE(Run(input, keep).Succeeded());
    EXPECT_TRUE(Run(input, keep).Succeeded());  // the same file twice gets a numbered name
    auto overwriteAndDelete = CommandLinePolicy({.outputFolder = out,
                                                 .outputExtension = "png",
                                                 .overwriteExisting = true,
                                                 .deleteSource = true,
                                                 .sendOptions = Options()});
    ConvertResult last = Run(input, overwriteAndDelete);
    EXPECT_EQ(last.outputs, Texts{out + "re%port_0001.png"});
    EXPECT_TRUE(platform::IsRegularFile(out + "re%port_0001001.png"));
    EXPECT_FALSE(platform::NameTaken(out + "re%port_0001002.png"));
    EXPECT_FALSE(platform::NameTaken(input));
    const std::string block = "Input=" + input + "\r\nOutput=" + out + "\r\nStatus=Succeed\r\n";
    EXPECT_EQ(log.Text(), block + block + block);
}

TEST_F(ConvertFileTest, FilesPlantedBesideThePageFoldersAreNeverTakenAsPages) {
    mkdir(PageParent().c_str(), 0700);
    WriteFile(PageParent() + "page_0002.bmp", "[planted]");
    WriteFile(PageParent() + ".hidden", "[planted]");
    const std::string input = Input("report.pcl");
    ConvertResult result = Run(input, ConvertPagePolicy(Settings(6, 1), PageChoices()));
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(ReadFile(data.path + "report.tif"), "[page 1]");
}

TEST_F(ConvertFileTest, APageFolderThatCannotBeMadeFailsTheFileWithoutRunningTheInterpreter) {
    WriteFile(temp.path + "not-a-folder", "x");
    const std::string input = Input("a.pcl");
    ConversionServices services = Services();
    services.tempFolder = temp.path + "not-a-folder";
    ConvertResult result = ConvertFile(input, ConvertPagePolicy(Settings(4), PageChoices()),
                                       services, log);
    EXPECT_EQ(result.outcome, ConvertOutcome::NoPageFolder);
    EXPECT_TRUE(interpreter.calls.empty());
    EXPECT_EQ(statuses, (Texts{"1", "Failed"}));
    EXPECT_EQ(log.Text(), "[Input]: " + input + "\r\n[State]: Failed\r\n[Reason]: Cannot make a page folder in " +
                              temp.path + "not-a-folder\r\n");
}

// An output folder that cannot take files (a file stands where it should be):
// every page fails to be written, and the first one names the cause.
TEST_F(ConvertFileTest, AnUnwritableOutputFolderNamesTheFirstOutputAndTheCause) {
    interpreter.pages = 2;
    const std::string input = Input("a.pcl");
    WriteFile(data.path + "blocked", "a file, not a folder");
    ConvertResult result = Run(input, ConvertPagePolicy(Settings(4), {.toDestinationFolder = true,
                                                                      .destinationFolder = data.path + "blocked",
                                                                      .status = Status(),
                                                                      .sendOptions = Options()}));
    EXPECT_EQ(result.outcome, ConvertOutcome::OutputsMissing);
    EXPECT_EQ(result.reason, "Cannot write " + data.path + "blocked/a_0001.png: Not a directory");
    EXPECT_EQ(statuses, (Texts{"1", "25", "33", "75", "100", "Failed"}));
    EXPECT_EQ(log.Text(), "[Input]: " + input + "\r\n[Output]: " + data.path + "blocked/\r\n[State]: Failed\r\n[Reason]: " +
                              result.reason + "\r\n");
    ExpectNoPageFolderLeft();
}

}  // namespace
