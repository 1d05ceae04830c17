// Stand-ins for the programs the converters start (systemctl, loginctl,
// xdg-open), so no test ever shuts down, suspends or logs off the machine.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/launch.h"
#include "test_files.h"

namespace testsupport {

// Sets an environment variable while it lives; the old value (or its absence)
// comes back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    // A null value unsets the variable while the object lives.
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, saved_;
    bool had_ = false;
};

// Installed as the program runner while it lives: records every command instead
// of starting it and answers with result.
class RecordingRunner {
public:
    struct Call {
        std::vector<std::string> argv;
        platform::LaunchMode mode;
    };

    explicit RecordingRunner(int result = 0);
    ~RecordingRunner();
    RecordingRunner(const RecordingRunner&) = delete;
    RecordingRunner& operator=(const RecordingRunner&) = delete;

    std::vector<Call> Calls() const;
    // Each call's argument vector joined by single blanks.
    std::vector<std::string> Commands() const;

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    int result_;
    platform::ProgramRunner previous_;
};

// A folder of fake systemctl, loginctl and xdg-open scripts that append
// "<name> <arguments>" lines to a log, made the whole of PATH while the object
// lives (the real programs cannot be found). Set failing to make the fakes
// exit with status 1.
class FakeCommandPath {
public:
    explicit FakeCommandPath(bool failing = false);
    FakeCommandPath(const FakeCommandPath&) = delete;
    FakeCommandPath& operator=(const FakeCommandPath&) = delete;

    // The lines written so far.
    std::vector<std::string> Lines() const;
    // Waits up to timeoutMs for at least count lines (detached programs).
    std::vector<std::string> WaitForLines(size_t count, int timeoutMs = 5000) const;

private:
    static std::string WriteScripts(const std::string& folder, const std::string& log, bool failing);

    TempDir dir_;
    std::string log_;
    ScopedEnv path_;
};

}  // namespace testsupport
