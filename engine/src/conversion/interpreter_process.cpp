// engine::RunInterpreterProcess: one interpreter call in a child process (the
// morapix-interpreter program beside ours), its reports relayed as they come.
#include <algorithm>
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
// after the input's name when the call has one (the last argument), on a
// line of its own.
int Failed(int argc, char** argv, const InterpreterMessageSink& messages, bool midLine, const std::string& reason) {
    const std::string input = argc > 1 && argv[argc - 1] != nullptr ? std::string(argv[argc - 1]) + ": " : "";
    ReportMessage(messages, (midLine ? "\n" : "") + input + reason + "\n");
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
    if (!child.Running())
        return Failed(argc, argv, messages, false, "the interpreter could not be started (" + program + ")");

    // Progress is a page finished or more read, and nothing else: a child
    // that only talks is stopped like one that is silent. What the child has
    // read is seen in /proc (its start-up reads its fonts, too), or else as
    // it reports its input read. The clock is looked at after every read of
    // the pipe, whatever it brought.
    const auto watchdog = std::chrono::seconds(WatchdogSeconds());
    auto lastProgress = Clock::now();
    reports::InputRead inputRead = 0;
    long long bytesRead = child.BytesRead();
    auto lastLook = lastProgress;
    std::string pending;
    bool malformed = false;
    bool finished = false;
    bool midLine = false;  // the last message did not end its line
    int result = -1;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lastProgress + watchdog - Clock::now());
        if (left.count() <= 0) {
            child.Kill();
            child.Wait();
            return Failed(argc, argv, messages, midLine,
                          "the interpreter made no progress for " + std::to_string(watchdog.count()) + " s");
        }
        const long got = child.Read(pending, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (got == 0) break;  // the child closed its end: it has ended
        if (Clock::now() - lastLook >= std::chrono::milliseconds(250)) {
            lastLook = Clock::now();
            if (const long long now = child.BytesRead(); now > bytesRead) {
                bytesRead = now;
                lastProgress = lastLook;
            }
        }
        while (auto record = reports::TakeRecord(pending, malformed)) {
            switch (record->kind) {
            case reports::Kind::Message:
                ReportMessage(messages, record->payload);
                if (!record->payload.empty()) midLine = record->payload.back() != '\n';
                continue;
            case reports::Kind::Input:
                if (const reports::InputRead now = reports::InputReadOf(record->payload); now > inputRead) {
                    inputRead = now;
                    lastProgress = Clock::now();
                }
                continue;
            case reports::Kind::Pages:
            case reports::Kind::Result:
                break;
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
            return Failed(argc, argv, messages, midLine, "the interpreter sent a report that cannot be read");
        }
    }
    const platform::ChildExit end = child.Wait();
    if (end.signal != 0)
        return Failed(argc, argv, messages, midLine,
                      "the interpreter stopped unexpectedly (signal " + std::to_string(end.signal) + ")");
    if (!finished || !end.exited || end.code != 0)
        return Failed(argc, argv, messages, midLine,
                      "the interpreter stopped unexpectedly (exit status " + std::to_string(end.code) + ")");
    return result;
}

}  // namespace engine
