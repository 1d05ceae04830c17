// engine::RunInterpreterProcess: the interpreter in a child process, its
// messages, counters and pages relayed back, and its faults kept in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/conversion/convert.h"
#include "engine/conversion/log.h"
#include "engine/conversion/interpreter_process.h"
#include "engine/files/page_files.h"
#include "interpreter_fixtures.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "reports.h"

namespace {
using fixtures::TempDir;

std::vector<std::string> Arguments(const std::string& folder, const std::string& extra, const std::string& input) {
    return {"pcl", "-dNOPAUSE", "-sDEVICE=bmp16m", "-sOutputFile=" + folder + "page_%04d.bmp", extra, input};
}

// Sets an environment variable while it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnvironment() { ::unsetenv(name_); }

private:
    const char* name_;
};

TEST(RunInterpreterProcess, RelaysMessagesAndResultsOfTheInterpreter) {
    TempDir in;
    const std::string broken = ") HP-PCL XL;2;0\r\n\xc0\x00\xf8\x86\xc0\x03\xf8\x89\x41\xff\xff\xff\xfe\x13\x37";
    fixtures::WriteFile(in.path + "broken.pcl", fixtures::PjlJob("PCLXL", broken));
    fixtures::WriteFile(in.path + "good.pcl", fixtures::PclPages(2));
    struct Case {
        std::string extra, input;
        int result;
        std::string expected;  // a part of the messages ("" : none at all)
        int fileNumber;
    };
    const Case cases[] = {
        {"-r72", in.path + "good.pcl", 0, "", 2},
        {"-r72", in.path + "broken.pcl", 1, "Warning interpreter exited with error code ", 2},
        {"-Xbogus", in.path + "good.pcl", -1, "Unrecognized switch: -Xbogus\n", 1},
        {"-r72", in.path + "missing.pcl", -1, "Unable to open " + in.path + "missing.pcl for reading.\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " " + c.extra);
        TempDir out;
        std::string messages;
        engine::InterpreterCounters counters{.pageCount = -7, .fileNumber = -7};
        testing::internal::CaptureStderr();
        const int result = engine::RunInterpreterProcess({.arguments = Arguments(out.path, c.extra, c.input),
                                                          .messages = [&](std::string_view text) { messages += text; },
                                                          .counters = &counters});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(counters.fileNumber, c.fileNumber);
        if (c.expected.empty())
            EXPECT_EQ(messages, "");
        else
            EXPECT_NE(messages.find(c.expected), std::string::npos) << messages;
    }
}

// Each page is told once its file is whole, with the counters of that moment,
// while the interpreter goes on with the next.
TEST(RunInterpreterProcess, TellsOfEachCompletePageAsItIsWritten) {
    TempDir in, out;
    fixtures::WriteFile(in.path + "input.pcl", fixtures::PclPagesAfterLongPreambles(3));
    engine::InterpreterCounters counters{.pageCount = -7, .fileNumber = -7};
    std::vector<int> told, countsWhenTold;
    std::vector<std::string> problems;
    const engine::InterpreterRequest request{
        .arguments = Arguments(out.path, "-r72", in.path + "input.pcl"),
        .pagesWritten =
            [&](int pages) {
                told.push_back(pages);
                countsWhenTold.push_back(counters.pageCount);
                const fixtures::Bmp page = fixtures::ReadBmp(engine::PageFilePath(out.path, pages));
                if (!page.valid) problems.push_back("page " + std::to_string(pages) + " incomplete");
            },
        .counters = &counters,
    };
    EXPECT_EQ(engine::RunInterpreterProcess(request), 0);
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(countsWhenTold, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(counters.pageCount, 0);
    EXPECT_EQ(counters.fileNumber, 2);
}

// The interpreter program tells how far it has read its input as it reads:
// the watchdog counts that as progress, with or without /proc.
TEST(RunInterpreterProcess, TheInterpreterTellsHowMuchInputItHasRead) {
    TempDir in, out;
    const std::string input = in.path + "long.pcl";
    fixtures::WriteFile(input, fixtures::PclPagesAfterLongPreambles(3));
    const auto size = static_cast<engine::reports::InputRead>(std::filesystem::file_size(input));
    ASSERT_GT(size, 3 * 8192) << "the input fits in one read";
    const std::string program = platform::ProgramFolder() + engine::kInterpreterProgramName;
    platform::ChildProcess child(program, {program, "pcl", "-dNOPAUSE", "-sDEVICE=bmp16m",
                                           "-sOutputFile=" + out.path + "page_%04d.bmp", "-r72", input});
    ASSERT_TRUE(child.Running());
    std::string pending;
    while (child.Read(pending, 10000) > 0) {
    }
    EXPECT_EQ(child.Wait().code, 0);
    std::vector<engine::reports::InputRead> told;
    bool malformed = false;
    while (auto record = engine::reports::TakeRecord(pending, malformed))
        if (record->kind == engine::reports::Kind::Input) told.push_back(engine::reports::InputReadOf(record->payload));
    EXPECT_FALSE(malformed);
    ASSERT_GE(told.size(), 3u) << "not told as it read";
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), size);
}

// A build under AddressSanitizer runs the interpreter without its data limit
// (the sanitizer's shadow memory would not fit in it).
#ifdef __SANITIZE_ADDRESS__
constexpr bool kDataLimited = false;
#else
constexpr bool kDataLimited = true;
#endif

// The data limit of the running interpreter process, read while the test hook
// holds it: "Max data size" of /proc/PID/limits of this process's child.
std::string ChildDataLimit() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream children(task.path() / "children");
            int pid = 0;
            if (!(children >> pid)) continue;
            // The program sets its limit first thing: until then it is the test's.
            std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
            for (std::string line; std::getline(limits, line);)
                if (line.rfind("Max data size", 0) == 0 && (attempt == 199 || line.find("unlimited") == std::string::npos))
                    return line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

// A crash or a hang of the interpreter (made by the interpreter program's test
// hook) ends the call with -1 and its reason after the input's name; the
// hung process is limited in memory, and stopped by the watchdog.
TEST(RunInterpreterProcess, ACrashOrAHangFailsTheCallWithItsReason) {
    TempDir in;
    const std::string input = in.path + "input.pcl";
    fixtures::WriteFile(input, fixtures::PclPages(1));
    struct Case {
        const char* fault;
        std::string reason;
    };
    for (const Case& c : {Case{"crash", input + ": the interpreter stopped unexpectedly (signal 11)\n"},
                          Case{"hang", input + ": the interpreter made no progress for 1 s\n"}}) {
        SCOPED_TRACE(c.fault);
        TempDir out;
        const ScopedEnvironment fault("PIXMORA_TEST_FAULT", std::string(c.fault) + ":" + input);
        // Only the hang is to meet the watchdog: the crash comes once the page is rendered.
        const ScopedEnvironment watchdog("PIXMORA_TEST_WATCHDOG_SECONDS", std::string(c.fault) == "hang" ? "1" : "");
        std::string messages, limit;
        std::thread watcher;
        if (kDataLimited && std::string(c.fault) == "hang") watcher = std::thread([&] { limit = ChildDataLimit(); });
        const int result = engine::RunInterpreterProcess(
            {.arguments = Arguments(out.path, "-r72", input), .messages = [&](std::string_view text) { messages += text; }});
        if (watcher.joinable()) {
            watcher.join();
            // 1 GiB and the 256 MiB page buffer for the interpreter, 256 MiB for the program.
            EXPECT_NE(limit.find(" 1610612736 "), std::string::npos) << limit;
        }
        EXPECT_EQ(result, -1);
        EXPECT_NE(messages.find(c.reason), std::string::npos) << messages;
    }
}

// An interpreter that sends messages without end, and neither reads input
// nor finishes a page, is stopped by the watchdog all the same; of its
// messages the file passes on a bounded few, then the reason.
TEST(RunInterpreterProcess, AnInterpreterThatOnlyTalksIsStoppedWithItsMessagesBounded) {
    TempDir in, out, temp;
    const std::string input = in.path + "loud.pcl";
    fixtures::WriteFile(input, fixtures::PclPages(1));
    const ScopedEnvironment watchdog("PIXMORA_TEST_WATCHDOG_SECONDS", "1");
    const ScopedEnvironment fault("PIXMORA_TEST_FAULT", "chatter:" + input);
    engine::ConversionServices services;  // the interpreter process, as the programs run it
    services.tempFolder = temp.path;
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    services.interpreterMessages = [&](std::string_view text) {
        lines.emplace_back(text);
        bytes += text.size();
    };
    engine::LogBuffer log;
    const engine::ConvertResult result =
        engine::ConvertFile(input, engine::CommandLinePolicy({.outputFolder = out.path}), services, log);
    EXPECT_EQ(result.outcome, engine::ConvertOutcome::InterpreterFailed);
    EXPECT_EQ(result.reason, "the interpreter made no progress for 1 s");
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_EQ(lines.front(), input + ": Warning without end\n");
    EXPECT_NE(lines[100].find(input + ": "), std::string::npos);
    EXPECT_NE(lines[100].find(" more lines of messages were left out\n"), std::string::npos) << lines[100];
    EXPECT_EQ(lines.back(), input + ": the interpreter made no progress for 1 s\n");
    EXPECT_LT(bytes, 64u * 1024);
}

}  // namespace
