// engine::RunInterpreterProcess: one interpreter call in a child process (the
// morapix-interpreter program beside ours), its reports relayed as they come.
#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/conversion/interpreter_process.h"
#include "engine/files/page_files.h"
#include "interpreter/reports.h"
#include "platform/child_process.h"
#include "platform/paths.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// PIXMORA_TEST_WATCHDOG_SECONDS (tests) shortens the watchdog.
int WatchdogSeconds() {
    const char* text = std::getenv("PIXMORA_TEST_WATCHDOG_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : kInterpreterWatchdogSeconds;
}

// A failure of the process itself, said as the interpreter's own message:
// after the input's name when the call has one (the last argument).
int Failed(int argc, char** argv, const InterpreterMessageSink& messages, const std::string& reason) {
    const std::string input = argc > 1 && argv[argc - 1] != nullptr ? std::string(argv[argc - 1]) + ": " : "";
    ReportMessage(messages, input + reason + "\n");
    return -1;
}

}  // namespace

int RunInterpreterProcess(int argc, char** argv, int* pageCount, int* fileNumber,
                          const InterpreterMessageSink& messages) {
    int ownPageCount = 0, ownFileNumber = 0;
    if (pageCount == nullptr) pageCount = &ownPageCount;
    if (fileNumber == nullptr) fileNumber = &ownFileNumber;
    *pageCount = 0;
    *fileNumber = 1;
    if (argc <= 1) return -1;  // nothing to process; no message, as the interpreter itself

    const std::string program = platform::ProgramFolder() + kInterpreterProgramName;
    std::vector<std::string> args = {program};
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    platform::ChildProcess child(program, args);
    if (!child.Running()) return Failed(argc, argv, messages, "the interpreter could not be started (" + program + ")");

    const int watchdog = WatchdogSeconds();
    auto lastProgress = Clock::now();
    long long bytesRead = child.BytesRead();
    std::string pending;
    bool malformed = false;
    bool finished = false;
    int result = -1;
    for (;;) {
        const long got = child.Read(pending, 1000);
        if (got == 0) break;  // the child closed its end: it has ended
        if (got < 0) {
            const long long nowRead = child.BytesRead();
            if (nowRead != bytesRead) {
                bytesRead = nowRead;
                lastProgress = Clock::now();
            } else if (Clock::now() - lastProgress >= std::chrono::seconds(watchdog)) {
                child.Kill();
                child.Wait();
                return Failed(argc, argv, messages,
                              "the interpreter made no progress for " + std::to_string(watchdog) + " s");
            }
            continue;
        }
        while (auto record = reports::TakeRecord(pending, malformed)) {
            if (record->kind == reports::Kind::Message) {
                ReportMessage(messages, record->payload);
                continue;
            }
            const reports::Counters counters = reports::CountersOf(record->payload);
            *pageCount = counters.pageCount;
            *fileNumber = counters.fileNumber;
            if (record->kind == reports::Kind::Result) {
                finished = true;
                result = counters.first;
            } else {
                lastProgress = Clock::now();
                PagesWrittenListener::Tell(counters.first);
            }
        }
        if (malformed) {
            child.Kill();
            child.Wait();
            return Failed(argc, argv, messages, "the interpreter sent a report that cannot be read");
        }
    }
    const platform::ChildExit end = child.Wait();
    if (end.signal != 0)
        return Failed(argc, argv, messages,
                      "the interpreter stopped unexpectedly (signal " + std::to_string(end.signal) + ")");
    if (!finished || !end.exited || end.code != 0)
        return Failed(argc, argv, messages,
                      "the interpreter stopped unexpectedly (exit status " + std::to_string(end.code) + ")");
    return result;
}

}  // namespace engine
