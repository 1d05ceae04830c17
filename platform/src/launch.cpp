#include "platform/launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.h"

extern char** environ;

namespace platform {
namespace {

std::mutex gRunnerMutex;
ProgramRunner gRunner;

std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// posix_spawn is safe in a process with other threads, unlike work between
// fork and exec.
int SpawnAndWait(const std::vector<std::string>& argv) {
    std::vector<char*> pointers = ArgvPointers(argv);
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    return WaitFor(pid);
}

// Double fork: the program is re-parented to init, so it outlives us and never
// stays behind as a zombie of this process.
int SpawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> pointers = ArgvPointers(argv);
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(0);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, STDIN_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
            if (devnull > STDERR_FILENO) ::close(devnull);
        }
        ::execvp(pointers[0], pointers.data());
        ::_exit(127);
    }
    WaitFor(child);
    return 0;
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
