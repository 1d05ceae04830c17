/*
 * Implements the test helpers. ScopedEnv saves a variable's value or absence and restores it on
 * destruction. RecordingRunner installs a lambda as the process-wide program runner that logs each
 * call under a mutex and returns a fixed result, then reinstalls the previous runner when it goes.
 * FakeCommandPath writes executable shell scripts into a temporary bin folder that append their
 * own name and arguments to a log, then makes that folder the whole of PATH. Its members are built
 * in declaration order (folder, log path, then the PATH override), which the constructor relies
 * on.
 */
#include "command_fakes.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied into saved_ at once, because a later setenv may invalidate the pointer
    // getenv returned.
    if (const char* old = ::getenv(name)) {
        had_ = true;
        saved_ = old;
    }
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        ::setenv(name_.c_str(), saved_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

RecordingRunner::RecordingRunner(int result) : result_(result) {
    // The lambda captures this, so it stays valid only while the object lives; the destructor
    // swaps it out. The lock lets several threads record calls at once.
    previous_ = platform::SetProgramRunner([this](const std::vector<std::string>& argv, platform::LaunchMode mode) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({argv, mode});
        return result_;
    });
}

// Restores whichever runner was installed before. Nested RecordingRunners therefore have to end in
// reverse order.
RecordingRunner::~RecordingRunner() { platform::SetProgramRunner(std::move(previous_)); }

std::vector<RecordingRunner::Call> RecordingRunner::Calls() const {
    // The log is copied under the lock, so callers get a snapshot.
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingRunner::Commands() const {
    std::vector<std::string> commands;
    for (const Call& call : Calls()) {
        std::string line;
        // {"systemctl", "poweroff"} becomes "systemctl poweroff".
        for (const std::string& arg : call.argv) line += (line.empty() ? "" : " ") + arg;
        commands.push_back(line);
    }
    return commands;
}

// The scripts use only shell built-ins: nothing else is on PATH.
FakeCommandPath::FakeCommandPath(bool failing)
    : log_(dir_.path + "commands.log"), path_("PATH", WriteScripts(dir_.path + "bin/", log_, failing)) {}

std::string FakeCommandPath::WriteScripts(const std::string& folder, const std::string& log, bool failing) {
    for (const char* name : {"systemctl", "loginctl", "xdg-open"}) {
        const std::string script = folder + name;
        // For systemctl this gives: printf '%s\n' "systemctl $*" >> '<log>' followed by exit 0, or
        // exit 1 when failing.
        const std::string text = std::string("#!/bin/sh\nprintf '%s\\n' \"") + name + " $*\" >> '" + log +
                                 "'\nexit " + (failing ? "1" : "0") + "\n";
        // A script that cannot be written or made executable throws, so the FakeCommandPath is
        // never built.
        if (!WriteFile(script, text) || ::chmod(script.c_str(), 0755) != 0)
            throw std::runtime_error("cannot write " + script);
    }
    return folder;
}

std::vector<std::string> FakeCommandPath::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(log_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> FakeCommandPath::WaitForLines(size_t count, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::string> lines = Lines();
    // Rereads the log every 20 ms until it holds count lines or the time runs out. It then returns
    // whatever is there, which may be fewer lines.
    while (lines.size() < count && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = Lines();
    }
    return lines;
}

}  // namespace testsupport
