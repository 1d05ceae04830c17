/*
 * Forks a child whose standard input comes from /dev/null and whose output and error go to files
 * in a fresh temporary folder; the child applies limits and environment changes, then execs.
 * WaitProgram reaps it, killing it past its wall-clock deadline, and reads both files into a
 * RunResult. RunProgram runs the two steps in turn. The capture folder belongs to the
 * StartedProgram, so WaitProgram must run while it still exists.
 */
#include "run_helpers.h"

#include "argument_vector.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {

StartedProgram StartProgram(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::map<std::string, std::string>& env, const RunLimits& limits) {
    StartedProgram started;
    started.capture = std::make_unique<TempDir>();
    const std::string outPath = started.capture->path + "out";
    const std::string errPath = started.capture->path + "err";
    testsupport::ArgumentVector args(argv);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Exit 126 marks a setup failure in the child and 127 a failed exec, so these show up as
        // the program's exit status.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer reserves terabytes of address space for its shadow
        // memory, so a sanitizer build runs without this limit; the plain
        // build checks it.
        if (limits.addressSpaceBytes > 0) {
            const rlimit as{limits.addressSpaceBytes, limits.addressSpaceBytes};
            if (setrlimit(RLIMIT_AS, &as) != 0) _exit(126);
        }
#endif
        if (limits.cpuSeconds > 0) {
            const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds)};
            if (setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(126);
        }
        // An empty value unsets the variable: {"TMPDIR", ""} removes TMPDIR instead of setting it
        // to an empty string.
        for (const auto& [name, value] : env) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        execvp(args.Data()[0], args.Data());
        _exit(127);
    }
    started.pid = pid;
    started.wallSeconds = limits.wallSeconds;
    return started;
}

RunResult WaitProgram(StartedProgram& started) {
    RunResult result;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(started.wallSeconds);
    // With wallSeconds 0, wait4 blocks until exit; otherwise WNOHANG polls every 20 ms. With 5
    // seconds, the deadline is 5 s after WaitProgram starts, not after the fork, and SIGKILL is
    // re-sent on each poll until the child is reaped.
    while (wait4(started.pid, &status, started.wallSeconds > 0 ? WNOHANG : 0, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) kill(started.pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.maxRssKiB = usage.ru_maxrss;
    // A run ended by SIGKILL yields status -1 and signal 9.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = ReadFile(started.capture->path + "out");
    result.err = ReadFile(started.capture->path + "err");
    return result;
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                     const std::map<std::string, std::string>& env, const RunLimits& limits) {
    StartedProgram started = StartProgram(argv, cwd, env, limits);
    return WaitProgram(started);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing; any error
    // counts as absent.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
           !ec;
}

}  // namespace e2e
