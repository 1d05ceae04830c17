/*
 * Tests the batch stage of the command-line tool: preparing the -o folder, choosing each input's
 * output folder, and ConvertAllInputs running every input through a fake interpreter and encoder
 * while it writes the run log, messages and progress lines. The ConvertAllInputsTest fixture wraps
 * the fake interpreter's entry so a test can set the page count, result and interpreter messages
 * before each input. Inside those messages, the input's name takes the place of "INPUT".
 * MessageRecorder captures the program's messages, and temporary folders hold the inputs, outputs
 * and logs.
 */
#include "cli/batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "engine/files/naming.h"
#include "fakes.h"
#include "platform/files.h"
#include "message_recorder.h"
#include "platform/paths.h"

using fakes::TempDir;
using Texts = std::vector<std::string>;

using testsupport::MessageRecorder;

TEST(PrepareOutputFolder, MakesTheFolderOrSaysWhyItCannot) {
    MessageRecorder recorder;
    TempDir dir;
    // An empty value means no -o was given, and nothing is made.
    std::string none;
    EXPECT_EQ(cli::PrepareOutputFolder(none), cli::OutputFolderState::NotGiven);

    // Two leading slashes name a local folder like one.
    std::string doubled = "/" + dir.path + "share";
    EXPECT_EQ(cli::PrepareOutputFolder(doubled), cli::OutputFolderState::Given);
    // The value is rewritten in place with a trailing slash; the doubled leading slash stays as
    // given.
    EXPECT_EQ(doubled, "/" + dir.path + "share/");
    EXPECT_TRUE(platform::IsDirectory(dir.path + "share"));

    // A relative value is made absolute against the current folder at the moment of the call, so
    // the folder is changed before it and restored after; both levels of "out/deeper" are made.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    std::string relative = "out/deeper";
    EXPECT_EQ(cli::PrepareOutputFolder(relative), cli::OutputFolderState::Given);
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(relative, dir.path + "out/deeper/");
    EXPECT_TRUE(platform::IsDirectory(relative));
    // A folder that could be made gives no message.
    EXPECT_EQ(recorder.Lines(), Texts{});

    // A regular file stands where a folder is needed, so making "file/out" fails with Not a
    // directory; the state is still Given, since -o was set.
    fakes::WriteFile(dir.path + "file", "");
    std::string blocked = dir.path + "file/out";
    EXPECT_EQ(cli::PrepareOutputFolder(blocked), cli::OutputFolderState::Given);
    // A 300-character name component is longer than a file name may be, so creating the folder
    // fails with ENAMETOOLONG. As the expected lines show, the first message names the folder with
    // its slash appended, and this one names the value as given.
    std::string tooLong = dir.path + std::string(300, 'n') + "/out";
    EXPECT_EQ(cli::PrepareOutputFolder(tooLong), cli::OutputFolderState::Given);
    EXPECT_EQ(recorder.Texts(),
              (Texts{"Can't create the output folder " + dir.path + "file/out/: Not a directory; no image can be written there.",
                     "Can't create the output folder " + tooLong + ": File name too long; no image can be written there."}));

    // A folder that takes no new entries though it looks writable (to root):
    // the system still says why.
    std::string madeUp = "/proc/pixmora-out/x";
    cli::PrepareOutputFolder(madeUp);
    // Three counts the two messages above plus this one.
    ASSERT_EQ(recorder.Texts().size(), 3u);
    const std::string said = recorder.Texts().back();
    // The system's wording varies, so only the prefix is fixed, and the test checks that a generic
    // "the system refused it" was not said in its place.
    EXPECT_EQ(said.rfind("Can't create the output folder /proc/pixmora-out/x/: ", 0), 0u) << said;
    EXPECT_EQ(said.find("the system refused it"), std::string::npos) << said;
}

TEST(OutputFolderFor, FollowsTheOutputAndKeptStructureRules) {
    TempDir dir;
    cli::CommandLineOptions options;
    // An -o value as PrepareOutputFolder leaves it, with its trailing slash.
    options.outputFolder = dir.path + "out/";
    using enum cli::OutputFolderState;
    struct Case { cli::OutputFolderState prepared; int subfolders; int keep; const char* input; const char* root; std::string expected; };
    // Kept structure needs both -d and -# and a real root; "NO" is no root. Worked case: input
    // "/data/x/data/a.pcl" with root "/data/" leaves "x/data/", giving "out/x/data/"; the second
    // "data" stays because only the leading root is removed.
    const Case cases[] = {
        {NotGiven, 1, 1, "/data/x/a.pcl", "/data/", "/data/x/"},        // no -o: beside the input
        {Given, 0, 1, "/data/x/a.pcl", "/data/", dir.path + "out/"},        // -# without -d
        {Given, 1, 0, "/data/x/a.pcl", "/data/", dir.path + "out/"},        // -d without -#
        {Given, 1, 1, "/data/x/a.pcl", "NO", dir.path + "out/"},            // a file named directly
        {Given, 1, 1, "/data/x/data/a.pcl", "/data/", dir.path + "out/x/data/"},  // only the leading root
        {Given, 1, 1, "/data/a.pcl", "/data/", dir.path + "out/"},
    };
    for (const Case& c : cases) {
        options.includeSubfolders = c.subfolders;
        options.keepFolderStructure = c.keep;
        EXPECT_EQ(cli::OutputFolderFor(c.input, c.root, c.prepared, options), c.expected) << c.input;
    }
    // OutputFolderFor also makes the folder it returns.
    EXPECT_TRUE(platform::IsDirectory(dir.path + "out/x/data"));
}

class ConvertAllInputsTest : public ::testing::Test {
protected:
    // The fake encoder is reached through one global, so it is reset before each test and
    // failRunOfHandle cannot carry over.
    void SetUp() override { fakes::ResetEncoder(); }
    cli::BatchResult Run() {
        engine::ConversionServices services{interpreter.Entry(), &fakes::FakeEncoderApi(), temp.path};
        services.interpreterMessages = interpreterSink;
        // The original entry is captured by value, so after the hook and the messages each call
        // still reaches the fake interpreter.
        services.interpreter = [this, entry = services.interpreter](const engine::InterpreterRequest& request) {
            if (beforeEachInput) beforeEachInput();
            // The interpreter names the file it was given: the last argument.
            std::string says = interpreterSays;
            // Each "INPUT" is replaced by the last request argument; 5 is the length of "INPUT".
            for (auto at = says.find("INPUT"); at != std::string::npos; at = says.find("INPUT"))
                says.replace(at, 5, request.arguments.back());
            // The messages go out before the fake interpreter runs; an empty text sends nothing.
            if (!says.empty()) request.messages(says);
            return entry(request);
        };
        return cli::ConvertAllInputs(inputs, options, services, {},
                                     log, [this](const std::string& line) { progress.push_back(line); });
    }
    // CreateDirectoryPath is given the file path itself; the file is written after it. A root of
    // "no" marks a file named directly rather than found in a folder.
    void Add(const std::string& name, const std::string& root, const std::string& content = "PCL") {
        const std::string path = data.path + name;
        platform::CreateDirectoryPath(path);
        fakes::WriteFile(path, content);
        inputs.InputFiles.push_back(path);
        inputs.InputRoots.push_back(root);
    }
    TempDir temp, data;
    fakes::FakeInterpreter interpreter;
    std::function<void()> beforeEachInput;
    engine::InterpreterMessageSink interpreterSink;
    std::string interpreterSays;  // "INPUT" stands for the file the interpreter is given
    cli::InputList inputs;
    cli::CommandLineOptions options;
    engine::LogBuffer log;
    Texts progress;
};

TEST_F(ConvertAllInputsTest, AppendsEachInputsRecordsAsSoonAsItIsDone) {
    Add("in/a.pcl", "no");
    Add("in/sub/b.pcl", data.path + "in/");
    options.outputFolder = data.path + "out";
    options.includeSubfolders = options.keepFolderStructure = 1;
    options.outputExtension = "png";
    options.logFilePath = data.path + "logs/run.log";
    // With every input failing, each record ends with the same Reason line.
    interpreter.result = -1;  // every input fails
    Texts logAtStart;
    // The hook runs before each input's interpreter call, so it sees the log as earlier inputs
    // left it.
    beforeEachInput = [&] { logAtStart.push_back(fakes::ReadFile(data.path + "logs/run.log")); };

    cli::BatchResult result = Run();
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.failedInputs, 2);
    // Worked case: a.pcl has root "no" and goes to "out/"; b.pcl under root "in/" keeps "sub/" and
    // goes to "out/sub/". The last input run decides the value.
    EXPECT_EQ(result.LastOutputFolder, data.path + "out/sub/");
    EXPECT_TRUE(result.log.written);
    const std::string text = fakes::ReadFile(data.path + "logs/run.log");
    const std::string failed = "Status=Failed\r\r\nReason=the interpreter could not process the file\r\r\n";
    const std::string first = "Input=" + data.path + "in/a.pcl\r\r\nOutput=" + data.path + "out/\r\r\n" + failed;
    const std::string second = "Input=" + data.path + "in/sub/b.pcl\r\r\nOutput=" + data.path + "out/sub/\r\r\n" + failed;
    const std::string lines = first + second;
    // The log begins with a date line, so the records are matched against its tail, and what comes
    // before them must be exactly that line.
    ASSERT_GT(text.size(), lines.size());
    EXPECT_EQ(text.substr(text.size() - lines.size()), lines);
    // The date line once at the top: "%d/%02d/%02d %d:%02d:%02d" then CR CR LF.
    const std::string date = text.substr(0, text.size() - lines.size());
    EXPECT_TRUE(std::regex_match(date, std::regex("\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}:\\d{2}\r\r\n"))) << date;
    // Nothing is on disk before the first input is done, and its records before the second starts.
    EXPECT_EQ(logAtStart, (Texts{"", date + first}));
}

TEST_F(ConvertAllInputsTest, SaysWhyEachInputFailedAndShowsProgress) {
    MessageRecorder recorder;
    Add("good.pcl", "no");
    Add("empty.pcl", "no", "");
    Add("blank.pcl", "no", "@PJL");
    Add("broken.pcl", "no");
    // Logging is off, so this test writes no log file.
    options.logEnabled = 0;
    int call = 0;
    // The empty and the blank file leave no page; the broken one stops the interpreter.
    beforeEachInput = [&] {
        ++call;
        // The counter follows the order of Add: inputs 2 and 3 leave no page and input 4 returns
        // -1.
        interpreter.pages = call == 2 || call == 3 ? 0 : 1;
        interpreter.result = call == 4 ? -1 : 0;
    };
    cli::BatchResult result = Run();
    EXPECT_EQ(result.failedInputs, 3);
    // Only failed inputs are said, each with the program name and the input's path; the empty file
    // is named by its own reason even though the interpreter also left no page.
    EXPECT_EQ(recorder.Texts(), (Texts{
                                    "morapixcli: " + data.path + "empty.pcl: the file is empty",
                                    "morapixcli: " + data.path + "blank.pcl: the print data holds no page",
                                    "morapixcli: " + data.path + "broken.pcl: the interpreter could not process the file",
                                }));
    EXPECT_EQ(progress, (Texts{
                            "1/4 " + data.path + "good.pcl: 1 page, Succeed",
                            "2/4 " + data.path + "empty.pcl: 0 pages, Failed",
                            "3/4 " + data.path + "blank.pcl: 0 pages, Failed",
                            "4/4 " + data.path + "broken.pcl: 0 pages, Failed",
                        }));
}

TEST_F(ConvertAllInputsTest, AnOutputFolderThatCannotBeMadeFailsEveryInputWithItsReason) {
    MessageRecorder recorder;
    Add("a.pcl", "no");
    Add("b.pcl", "no");
    // A regular file named "file" stops "file/out" from being made.
    fakes::WriteFile(data.path + "file", "");
    options.outputFolder = data.path + "file/out";
    options.logFilePath = data.path + "run.log";
    cli::BatchResult result = Run();
    EXPECT_EQ(result.failedInputs, 2);
    const std::string folder = data.path + "file/out/";
    // The folder's failure is said once when it is prepared, then again for each input with its
    // reason.
    EXPECT_EQ(recorder.Texts(),
              (Texts{"Can't create the output folder " + folder + ": Not a directory; no image can be written there.",
                     "morapixcli: " + data.path + "a.pcl: can't create the output folder " + folder + ": Not a directory",
                     "morapixcli: " + data.path + "b.pcl: can't create the output folder " + folder + ": Not a directory"}));
    // Both inputs are recorded as failed all the same, with the reason said.
    const std::string text = fakes::ReadFile(data.path + "run.log");
    EXPECT_NE(text.find("Input=" + data.path + "b.pcl\r\r\nOutput=" + folder + "\r\r\nStatus=Failed\r\r\n"
                        "Reason=can't create the output folder " + folder + ": Not a directory\r\r\n"),
              std::string::npos);
}

TEST_F(ConvertAllInputsTest, AnImageTheEncoderDidNotWriteIsNamedAndALogThatCannotBeWrittenIsSaidOnce) {
    MessageRecorder recorder;
    Add("a.pcl", "no");
    Add("b.pcl", "no");
    // The expected messages show the fake encoder failing on a.pcl's page 1 only, so b.pcl still
    // converts and one input fails.
    fakes::Encoder().failRunOfHandle = 1;
    // A regular file named "logs" stands where the log's folder should be.
    fakes::WriteFile(data.path + "logs", "a file where the log's folder should be");
    options.logFilePath = data.path + "logs/run.log";
    cli::BatchResult result = Run();
    EXPECT_EQ(result.failedInputs, 1);
    // The log was asked for but not written; its failure is said once, after the inputs, though
    // two inputs ran.
    EXPECT_TRUE(result.logRequested);
    EXPECT_FALSE(result.log.written);
    EXPECT_EQ(recorder.Texts(), (Texts{"morapixcli: " + data.path + "a.pcl: the encoder could not convert page 1",
                                       "Can't write the run log: " + data.path + "logs/run.log: Not a directory"}));
}

// An -i value that yielded no file is a failed input of its own: first in
// the run log, with its reason; with nothing else to convert, the -o folder
// is named in the records but not made.
TEST_F(ConvertAllInputsTest, RecordsEveryRefusedValueAsAFailedInput) {
    // Each entry holds the argument as given, its full path and the reason.
    inputs.refused = {{"gone.pcl", data.path + "gone.pcl", "No such file or directory"},
                      {"docs", data.path + "docs/", "no print file in this folder (.pcl, .prn, .pxl or .px3)"}};
    options.outputFolder = data.path + "out";
    options.logFilePath = data.path + "run.log";
    const std::string records =
        "Input=" + data.path + "gone.pcl\r\r\nOutput=" + data.path + "out/\r\r\nStatus=Failed\r\r\n"
        "Reason=No such file or directory\r\r\n"
        "Input=" + data.path + "docs/\r\r\nOutput=" + data.path + "out/\r\r\nStatus=Failed\r\r\n"
        "Reason=no print file in this folder (.pcl, .prn, .pxl or .px3)\r\r\n";

    cli::BatchResult result = Run();
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.failedInputs, 2);
    std::string text = fakes::ReadFile(data.path + "run.log");
    ASSERT_GT(text.size(), records.size());
    EXPECT_EQ(text.substr(text.size() - records.size()), records);
    // Nothing was converted, so the out folder is named in the records but never made.
    EXPECT_FALSE(platform::NameTaken(data.path + "out"));

    // Beside a good input: the refused values first, then the conversion.
    Add("a.pcl", "no");
    // The log is emptied so its tail holds only this run's records.
    fakes::WriteFile(data.path + "run.log", "");
    result = Run();
    EXPECT_EQ(result.failedInputs, 2);
    text = fakes::ReadFile(data.path + "run.log");
    const std::string converted =
        "Input=" + data.path + "a.pcl\r\r\nOutput=" + data.path + "out/\r\r\nStatus=Succeed\r\r\n";
    ASSERT_GT(text.size(), records.size() + converted.size());
    EXPECT_EQ(text.substr(text.size() - records.size() - converted.size()), records + converted);
    // The image is written as "a_0001.tif" in the out folder.
    EXPECT_TRUE(platform::IsRegularFile(data.path + "out/a_0001.tif"));
}

// What the interpreter says reaches standard error only for a file that
// converts; a failed file is said once, in one line with its reason.
TEST_F(ConvertAllInputsTest, AFailureIsSaidOnceInPlaceOfTheInterpretersLines) {
    MessageRecorder recorder;
    Add("good.pcl", "no");
    Add("bad.pxl", "no");
    options.logFilePath = data.path + "run.log";
    int call = 0;
    beforeEachInput = [&] {
        ++call;
        // Input 2 returns 1 with no page and prints a PCL XL error report; input 1 prints one
        // warning line.
        interpreter.result = call == 2 ? 1 : 0;
        interpreter.pages = call == 2 ? 0 : 1;
        interpreterSays = call == 2 ? "INPUT: Warning interpreter exited with error code -986\n"
                                           "Flushing to end of job\nPCL XL error\n    Subsystem:  KERNEL\n"
                                           "    Error:      ExtraData\n    Operator:   ReadImage\n"
                                           "    Position:   12\nfile position of error = 371\n"
                                         : "INPUT: a font was substituted\n";
    };
    std::string heard;
    // The sink appends everything it receives, so any line from the failed input would show up
    // here.
    interpreterSink = [&heard](std::string_view text) { heard += text; };
    cli::BatchResult result = Run();
    EXPECT_EQ(result.failedInputs, 1);
    EXPECT_EQ(heard, data.path + "good.pcl: a font was substituted\n");
    EXPECT_EQ(recorder.Texts(),
              Texts{"morapixcli: " + data.path + "bad.pxl: PCL XL error ExtraData in operator ReadImage"});
    const std::string text = fakes::ReadFile(data.path + "run.log");
    // With no -o, the Output line is the input's own folder.
    EXPECT_NE(text.find("Input=" + data.path + "bad.pxl\r\r\nOutput=" + data.path + "\r\r\nStatus=Failed\r\r\n"
                        "Reason=PCL XL error ExtraData in operator ReadImage\r\r\n"),
              std::string::npos)
        << text;
}

TEST_F(ConvertAllInputsTest, DoesNothingWithoutInputs) {
    MessageRecorder recorder;
    options.outputFolder = data.path + "never";
    options.logFilePath = data.path + "run.log";
    // With no input there is no run, so neither the -o folder nor the log is made.
    EXPECT_FALSE(Run().ran);
    EXPECT_TRUE(recorder.Lines().empty());  // with no input the -o value is not looked at
    EXPECT_FALSE(platform::NameTaken(data.path + "never"));
    EXPECT_FALSE(platform::NameTaken(data.path + "run.log"));
    EXPECT_TRUE(progress.empty());
}

TEST_F(ConvertAllInputsTest, LogOffWritesNoFile) {
    Add("a.pcl", "no");
    // Logging off overrides the log path given; with no -o, the image lands beside its input.
    options.logEnabled = 0;
    options.logFilePath = data.path + "run.log";
    cli::BatchResult result = Run();
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.failedInputs, 0);
    EXPECT_FALSE(result.logRequested);
    EXPECT_FALSE(platform::NameTaken(data.path + "run.log"));
    EXPECT_TRUE(platform::IsRegularFile(data.path + "a_0001.tif"));
}
