#include "cli/batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "engine/naming.h"
#include "fakes.h"
#include "platform/files.h"
#include "message_recorder.h"
#include "platform/paths.h"

using fakes::TempDir;
using Texts = std::vector<std::string>;

using testsupport::MessageRecorder;

TEST(PrepareOutputFolder, RefusesANetworkPathAndCreatesALocalOne) {
    MessageRecorder recorder;
    std::string none;
    EXPECT_EQ(cli::PrepareOutputFolder(none), cli::OutputFolderState::NotGiven);

    std::string network = "//server/share";
    EXPECT_EQ(cli::PrepareOutputFolder(network), cli::OutputFolderState::Refused);
    EXPECT_EQ(recorder.Lines(), Texts{"Pixmora Command Line: Invalid output path."});

    TempDir dir;
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    std::string relative = "out/deeper";
    EXPECT_EQ(cli::PrepareOutputFolder(relative), cli::OutputFolderState::Ready);
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(relative, dir.path + "out/deeper/");
    EXPECT_TRUE(platform::IsDirectory(relative));
}

TEST(OutputFolderFor, FollowsTheOutputAndKeptStructureRules) {
    TempDir dir;
    cli::CommandLineOptions options;
    options.outputFolder = dir.path + "out/";
    using enum cli::OutputFolderState;
    struct Case { cli::OutputFolderState prepared; int subfolders; int keep; const char* input; const char* root; std::string expected; };
    const Case cases[] = {
        {NotGiven, 1, 1, "/data/x/a.pcl", "/data/", "/data/x/"},        // no -o: beside the input
        {Ready, 0, 1, "/data/x/a.pcl", "/data/", dir.path + "out/"},        // -# without -d
        {Ready, 1, 0, "/data/x/a.pcl", "/data/", dir.path + "out/"},        // -d without -#
        {Ready, 1, 1, "/data/x/a.pcl", "NO", dir.path + "out/"},            // a file named directly
        {Ready, 1, 1, "/data/x/data/a.pcl", "/data/", dir.path + "out/x/data/"},  // only the leading root
        {Ready, 1, 1, "/data/a.pcl", "/data/", dir.path + "out/"},
    };
    for (const Case& c : cases) {
        options.includeSubfolders = c.subfolders;
        options.keepFolderStructure = c.keep;
        EXPECT_EQ(cli::OutputFolderFor(c.input, c.root, c.prepared, options), c.expected) << c.input;
    }
    EXPECT_TRUE(platform::IsDirectory(dir.path + "out/x/data"));
}

class ConvertAllInputsTest : public ::testing::Test {
protected:
    void SetUp() override { fakes::ResetEncoder(); }
    cli::BatchResult Run() {
        const engine::ConversionServices services{interpreter.Entry(), &fakes::FakeEncoderApi(), temp.path};
        return cli::ConvertAllInputs(inputs, options, services, {}, log);
    }
    void Add(const std::string& name, const std::string& root) {
        const std::string path = data.path + name;
        platform::CreateDirectoryPath(path);
        fakes::WriteFile(path, "PCL");
        inputs.InputFiles.push_back(path);
        inputs.InputRoots.push_back(root);
    }
    TempDir temp, data;
    fakes::FakeInterpreter interpreter;
    cli::InputList inputs;
    cli::CommandLineOptions options;
    engine::LogBuffer log;
};

TEST_F(ConvertAllInputsTest, WritesTheRunLogAndCountsFailures) {
    Add("in/a.pcl", "no");
    Add("in/sub/b.pcl", data.path + "in/");
    options.outputFolder = data.path + "out";
    options.includeSubfolders = options.keepFolderStructure = 1;
    options.outputExtension = "png";
    options.logFilePath = data.path + "logs/run.log";
    interpreter.result = -1;  // every input fails

    cli::BatchResult result = Run();
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.failedInputs, 2);
    EXPECT_EQ(result.LastOutputFolder, data.path + "out/sub/");
    EXPECT_TRUE(result.log.written);
    const std::string text = fakes::ReadFile(data.path + "logs/run.log");
    const std::string lines = "Input=" + data.path + "in/a.pcl\r\r\nOutput=" + data.path + "out/\r\r\nStatus=Failed\r\r\n" +
                              "Input=" + data.path + "in/sub/b.pcl\r\r\nOutput=" + data.path + "out/sub/\r\r\nStatus=Failed\r\r\n";
    ASSERT_GT(text.size(), lines.size());
    EXPECT_EQ(text.substr(text.size() - lines.size()), lines);
    // The date line: "%d/%02d/%02d %d:%02d:%02d" then CR CR LF.
    const std::string date = text.substr(0, text.size() - lines.size());
    EXPECT_TRUE(std::regex_match(date, std::regex("\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}:\\d{2}\r\r\n"))) << date;
}

TEST_F(ConvertAllInputsTest, DoesNothingWithoutInputsOrWithARefusedOutputFolder) {
    MessageRecorder recorder;
    options.outputFolder = "//server/share";
    options.logFilePath = data.path + "run.log";
    EXPECT_FALSE(Run().ran);
    EXPECT_TRUE(recorder.Lines().empty());  // with no input the -o value is not looked at

    Add("a.pcl", "no");
    cli::BatchResult refused = Run();
    EXPECT_FALSE(refused.ran);
    EXPECT_TRUE(refused.outputFolderRefused);
    EXPECT_EQ(recorder.Lines(), Texts{"Pixmora Command Line: Invalid output path."});
    EXPECT_TRUE(interpreter.calls.empty());
    EXPECT_FALSE(platform::NameTaken(data.path + "run.log"));
}

TEST_F(ConvertAllInputsTest, LogOffWritesNoFile) {
    Add("a.pcl", "no");
    options.logEnabled = 0;
    options.logFilePath = data.path + "run.log";
    cli::BatchResult result = Run();
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.failedInputs, 0);
    EXPECT_FALSE(result.logRequested);
    EXPECT_FALSE(platform::NameTaken(data.path + "run.log"));
    EXPECT_TRUE(platform::IsRegularFile(data.path + "a_0001.tif"));
}
