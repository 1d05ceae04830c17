#include "platform/launch.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "platform/paths.h"
#include "platform/spawn.h"

namespace platform {
namespace {

std::mutex gRunnerMutex;
ProgramRunner gRunner;

// A detached program leads a session of its own, away from our terminal. A
// thread of its own waits for it, so it never stays behind as a zombie of this
// process; that thread takes no signals, which are the program's threads'.
int SpawnDetached(const std::vector<std::string>& argv) {
    SpawnOptions options;
    options.output = kNullDevice;
    options.newSession = true;
    const pid_t pid = SpawnProgram(argv, options);
    if (pid < 0) return -1;
    try {
        std::thread([pid] {
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
            WaitForProgram(pid);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to wait with: the program runs all the same; init takes
        // it over when this process ends.
    }
    return 0;
}

int SpawnAndWait(const std::vector<std::string>& argv) {
    const pid_t pid = SpawnProgram(argv);
    return pid < 0 ? -1 : WaitForProgram(pid);
}

int RunForReal(const std::vector<std::string>& argv, LaunchMode mode) {
    if (argv.empty() || argv[0].empty()) return -1;
    return mode == LaunchMode::Wait ? SpawnAndWait(argv) : SpawnDetached(argv);
}

void StartXdgOpen(const std::string& url) { RunProgram({"xdg-open", url}, LaunchMode::Detached); }

Opener& CurrentOpener() {
    static Opener opener = StartXdgOpen;
    return opener;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

int RunProgram(const std::vector<std::string>& argv, LaunchMode mode) {
    ProgramRunner runner;
    {
        std::lock_guard<std::mutex> lock(gRunnerMutex);
        runner = gRunner;
    }
    return runner ? runner(argv, mode) : RunForReal(argv, mode);
}

ProgramRunner SetProgramRunner(ProgramRunner runner) {
    std::lock_guard<std::mutex> lock(gRunnerMutex);
    ProgramRunner previous = std::move(gRunner);
    gRunner = std::move(runner);
    return previous;
}

std::string FileUrl(const std::string& absolutePath) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(hex[c >> 4]);
            url.push_back(hex[c & 15]);
        }
    }
    return url;
}

bool OpenLocalPath(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    CurrentOpener()(FileUrl(FullPath(path)));
    return true;
}

bool OpenLink(const std::string& url) {
    // Only the program's fixed links: a page on the web or a mail address. The
    // target must not be read as an option of the opener either.
    const bool page = StartsWith(url, "https://") && url.size() > 8;
    const bool mail = StartsWith(url, "mailto:") && url.size() > 7;
    if (!page && !mail) return false;
    CurrentOpener()(url);
    return true;
}

Opener SetOpener(Opener opener) {
    Opener previous = std::move(CurrentOpener());
    CurrentOpener() = opener ? std::move(opener) : Opener(StartXdgOpen);
    return previous;
}

}  // namespace platform
