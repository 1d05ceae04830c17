// engine::RunInterpreterProcess: one interpreter call in a child process (the
// morapix-interpreter program beside ours), its reports relayed as they come.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/conversion/interpreter_process.h"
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
int Failed(const InterpreterRequest& request, bool midLine, const std::string& reason) {
    const std::vector<std::string>& arguments = request.arguments;
    const std::string input = arguments.size() > 1 ? arguments.back() + ": " : "";
    ReportMessage(request.messages, (midLine ? "\n" : "") + input + reason + "\n");
    return -1;
}

}  // namespace

int RunInterpreterProcess(const InterpreterRequest& request) {
    InterpreterCounters ownCounters;
    InterpreterCounters& counters = request.counters ? *request.counters : ownCounters;
    counters = {.pageCount = 0, .fileNumber = 1};
    if (request.arguments.size() <= 1) return -1;  // nothing to process; no message, as the interpreter itself

    const std::string program = platform::ProgramFolder() + kInterpreterProgramName;
    std::vector<std::string> args = {program};
    if (request.takesPages) args.emplace_back(reports::kTakesPagesSwitch);
    args.insert(args.end(), request.arguments.begin(), request.arguments.end());
    platform::ChildProcess child(program, args);
    if (!child.Running())
        return Failed(request, false, "the interpreter could not be started (" + program + ")");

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
            return Failed(request, midLine,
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
                ReportMessage(request.messages, record->payload);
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
            const reports::Counters told = reports::CountersOf(record->payload);
            counters = {.pageCount = told.pageCount, .fileNumber = told.fileNumber};
            if (record->kind == reports::Kind::Result) {
                finished = true;
                result = told.first;
            } else {
                lastProgress = Clock::now();
                if (request.pagesWritten) request.pagesWritten(told.first);
            }
        }
        if (malformed) {
            child.Kill();
            child.Wait();
            return Failed(request, midLine, "the interpreter sent a report that cannot be read");
        }
    }
    const platform::ChildExit end = child.Wait();
    if (end.signal != 0)
        return Failed(request, midLine,
                      "the interpreter stopped unexpectedly (signal " + std::to_string(end.signal) + ")");
    if (!finished || !end.exited || end.code != 0)
        return Failed(request, midLine,
                      "the interpreter stopped unexpectedly (exit status " + std::to_string(end.code) + ")");
    return result;
}

}  // namespace engine
