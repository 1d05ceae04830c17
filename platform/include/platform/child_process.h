// A helper program of ours run as a child process (started by SpawnProgram),
// with a pipe on which it reports back.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class KillOnSignal;

// How a child ended.
struct ChildExit {
    bool exited = false;  // it returned from main or called exit
    int code = 0;         // its exit status when exited
    int signal = 0;       // the signal that ended it, else 0
};

class ChildProcess {
public:
    // The descriptor the child writes its reports to.
    static constexpr int kReportDescriptor = 3;

    // Starts program (a path; it stands in argv[0]) with argv as its argument
    // vector, standard input from /dev/null, standard output and error shared
    // with this process, and the write end of a new pipe as
    // kReportDescriptor. Running()
    // tells whether it started. Until it has been waited for, a stop signal
    // (signal_cleanup.h) ends it before the registered paths are removed.
    ChildProcess(const std::string& program, const std::vector<std::string>& argv);
    // Kills a child still running and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running() const { return pid_ > 0; }
    int Pid() const { return pid_; }
    // Reads what the child has reported, waiting at most timeoutMs: the bytes
    // read (appended to into), 0 once the child has closed the pipe, -1 when
    // the time ran out with nothing to read.
    long Read(std::string& into, int timeoutMs);
    // Bytes the child has read so far through its descriptors (from
    // /proc/PID/io), or -1 when that cannot be seen.
    long long BytesRead() const;
    // Ends the child at once (SIGKILL).
    void Kill();
    // Waits for the child to end; once only.
    ChildExit Wait();

private:
    int pid_ = -1;
    int pipe_ = -1;
    std::unique_ptr<KillOnSignal> onStop_;
};

}  // namespace platform
