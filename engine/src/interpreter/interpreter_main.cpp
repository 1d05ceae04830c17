// morapix-interpreter: runs one interpreter call for morapixcli and morapix
// (engine::RunInterpreterProcess) in a process of its own, so that a crash, a
// hang or a blow-up of the interpreter costs the program one file. Its
// arguments are the interpreter's argument vector, after
// reports::kTakesPagesSwitch when the program takes the pages as they come;
// it reports the messages, each rise of the pages written and of the input
// read, and the result on descriptor 3 (reports.h).
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "engine/interpreter/entry.h"
#include "gpcl_top.h"
#include "input_reader.h"
#include "reports.h"
#include "platform/child_process.h"

namespace {

using engine::reports::Kind;

// A report that cannot be written means the program that asked is gone.
void Send(const std::string& record) {
    std::size_t sent = 0;
    while (sent < record.size()) {
        const ssize_t n = ::write(platform::ChildProcess::kReportDescriptor, record.data() + sent, record.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(3);
        sent += static_cast<std::size_t>(n);
    }
}

// Beyond the allocator's own bound, the interpreter's process takes this much
// for itself: the program, the fonts, the input and page-file buffers.
constexpr rlim_t kProgramBytes = rlim_t{256} << 20;

// AddressSanitizer maps terabytes of shadow memory at start: a build under
// it runs without the limit.
void LimitMemory() {
#ifndef __SANITIZE_ADDRESS__
    const rlim_t bytes = static_cast<rlim_t>(GpclMemoryLimit()) + kProgramBytes;
    rlimit data{};
    if (::getrlimit(RLIMIT_DATA, &data) == 0 && (data.rlim_max == RLIM_INFINITY || data.rlim_max > bytes)) {
        data.rlim_cur = bytes;
        data.rlim_max = bytes;
        ::setrlimit(RLIMIT_DATA, &data);
    }
#endif
}

// How far the input has been read: the program's watchdog counts it as
// progress.
void SendInputRead(long long bytes) { Send(engine::reports::Record(engine::reports::InputRead{bytes})); }

// Test hook: PIXMORA_TEST_FAULT="crash:PATH" makes the call over the input
// PATH end with SIGSEGV once it has run, "hang:PATH" makes it wait for ever
// before reading it, "chatter:PATH" makes it send message lines without end
// instead; several such entries go on lines of their own. Inputs are
// compared by their resolved paths.
enum class Fault { None, Crash, Hang, Chatter };

Fault FaultFor(const char* input) {
    const char* hook = std::getenv("PIXMORA_TEST_FAULT");
    if (hook == nullptr || input == nullptr) return Fault::None;
    char* resolvedInput = ::realpath(input, nullptr);
    if (resolvedInput == nullptr) return Fault::None;
    const std::string inputPath(resolvedInput);
    ::free(resolvedInput);
    std::string_view rest(hook);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view entry = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos) continue;
        char* target = ::realpath(std::string(entry.substr(colon + 1)).c_str(), nullptr);
        const bool same = target != nullptr && inputPath == target;
        ::free(target);
        if (!same) continue;
        if (entry.substr(0, colon) == "crash") return Fault::Crash;
        if (entry.substr(0, colon) == "hang") return Fault::Hang;
        if (entry.substr(0, colon) == "chatter") return Fault::Chatter;
    }
    return Fault::None;
}

}  // namespace

int main(int argc, char** argv) {
    // The program that asks says first when it takes the pages as they come.
    const bool takesPages = argc > 1 && std::string_view(argv[1]) == engine::reports::kTakesPagesSwitch;
    const int first = takesPages ? 2 : 1;
    if (argc <= first) return 2;
    // Nobody is left to read the pages once the program that asked has gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    LimitMemory();
    const Fault fault = FaultFor(argv[argc - 1]);
    while (fault == Fault::Hang) ::pause();
    const std::string chatter = std::string(argv[argc - 1]) + ": Warning without end\n";
    while (fault == Fault::Chatter) Send(engine::reports::Record(Kind::Message, chatter));
    InputReaderSetListener(SendInputRead);

    engine::InterpreterCounters counters;
    engine::InterpreterRequest request;
    request.arguments.assign(argv + first, argv + argc);
    request.messages = [](std::string_view text) { Send(engine::reports::Record(Kind::Message, text)); };
    request.pagesWritten = [&counters](int pagesWritten) {
        Send(engine::reports::Record(
            Kind::Pages, engine::reports::Counters{pagesWritten, counters.pageCount, counters.fileNumber}));
    };
    request.takesPages = takesPages;
    request.counters = &counters;
    const int result = engine::RunInterpreter(request);
    if (fault == Fault::Crash) {
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    }
    Send(engine::reports::Record(Kind::Result, engine::reports::Counters{result, counters.pageCount, counters.fileNumber}));
    return 0;
}
