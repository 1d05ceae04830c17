/*
 * Runs a child whose write end of a pipe is handed over as descriptor kReportDescriptor, and reads
 * what it writes there. While the child runs, a KillOnSignal registration ends it on a stop
 * signal; Wait reaps it and drops the registration, and the destructor kills and waits for one
 * still running.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/signal_cleanup.h"
#include "platform/spawn.h"

namespace platform {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& argv) {
    int ends[2];
    // O_CLOEXEC keeps both ends out of other children; this child gets its copy only through the
    // descriptor hand-over.
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = argv;
    // argv[0] is always replaced by program; an empty argv becomes program alone.
    if (args.empty()) args.push_back(program);
    args[0] = program;
    SpawnOptions options;
    options.descriptors = {{kReportDescriptor, ends[1]}};
    const pid_t pid = SpawnProgram(args, options);
    ::close(ends[1]);
    if (pid > 0) {
        pid_ = pid;
        pipe_ = ends[0];
        onStop_ = std::make_unique<KillOnSignal>(pid_);
    } else {
        ::close(ends[0]);
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Kill();
        Wait();
    }
    if (pipe_ >= 0) ::close(pipe_);
}

// Returns -1 when nothing arrives within timeoutMs, 0 at end of file, on an error or without a
// pipe, else the bytes appended.
long ChildProcess::Read(std::string& into, int timeoutMs) {
    if (pipe_ < 0) return 0;
    pollfd ready{pipe_, POLLIN, 0};
    int polled;
    while ((polled = ::poll(&ready, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (polled == 0) return -1;
    char buffer[16384];
    ssize_t got;
    while ((got = ::read(pipe_, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (got <= 0) return 0;
    into.append(buffer, static_cast<std::size_t>(got));
    return got;
}

long long ChildProcess::BytesRead() const {
    if (pid_ <= 0) return -1;
    const std::string path = "/proc/" + std::to_string(pid_) + "/io";
    FILE* io = std::fopen(path.c_str(), "re");
    if (io == nullptr) return -1;
    long long bytes = -1;
    char line[128];
    while (std::fgets(line, sizeof line, io) != nullptr)
        if (std::sscanf(line, "rchar: %lld", &bytes) == 1) break;
    std::fclose(io);
    return bytes;
}

void ChildProcess::Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

ChildExit ChildProcess::Wait() {
    ChildExit result;
    if (pid_ <= 0) return result;
    onStop_.reset();  // the number may name another process once waited for
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // A failed waitpid returns the default ChildExit; code stays 0 when a signal ended the child.
    if (waited < 0) return result;
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : 0;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

}  // namespace platform
