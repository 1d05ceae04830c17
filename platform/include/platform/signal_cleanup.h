// What a program removes when it is told to stop (SIGINT, SIGTERM, SIGHUP):
// the working files of the conversion under way, so that a killed run leaves
// no page images and no half-claimed output behind.
#pragma once

#include <string>

namespace platform {

// Installs the handlers once per process. A stop signal removes every
// registered path and then ends the process as the signal would have. A signal
// that was ignored when the program started stays ignored. A closed pipe
// (standard error read by a program that has ended) no longer ends the
// process: the write fails instead.
void InstallSignalCleanup();

// For a program with records to keep (the desktop): SIGTERM and SIGHUP are
// announced instead of acted on at once. The signal's number is written as
// one byte to the descriptor returned (a pipe's read end) and a grace period
// starts; the program keeps its records and then calls EndForStopSignal. A
// second stop signal, or a grace period that runs out, ends the process at
// once as InstallSignalCleanup's handler does. SIGINT still acts at once.
// Call after InstallSignalCleanup; -1 when no pipe could be made (the signals
// then act at once, as before).
int AnnounceStopSignals(int graceSeconds = 10);

// What an announced stop signal was to do: the cleanup, then the end the
// signal brings.
[[noreturn]] void EndForStopSignal(int signal);

// The program goes on after an announced stop signal (a test does): the grace
// period ends, and the next stop signal is announced again.
void CancelStopGrace();

// Called first on a helper thread that registers no paths: a stop signal is
// then handled on a thread that does, which cannot register a path while the
// handler is removing them.
void LeaveStopSignalsToOtherThreads();

// Marks a piece of work on a helper thread (one that leaves stop signals to
// other threads) that a stop signal waits for before it removes the
// registered paths and ends the process. Once a stop has begun, no such work
// may start: Started() is then false and the work must be skipped.
class StopWaitsForThis {
public:
    StopWaitsForThis();
    ~StopWaitsForThis();
    StopWaitsForThis(const StopWaitsForThis&) = delete;
    StopWaitsForThis& operator=(const StopWaitsForThis&) = delete;
    bool Started() const { return started_; }

private:
    bool started_ = false;
};

// Registers one path for removal on a stop signal while the object lives.
class RemoveOnSignal {
public:
    enum class Kind {
        File,            // the entry itself (a link is removed, not followed)
        EmptyFile,       // the entry while it is an empty regular file (a claimed name not yet written)
        FolderAndFiles,  // the folder's non-folder entries, then the folder
    };
    RemoveOnSignal(const std::string& path, Kind kind);
    ~RemoveOnSignal();
    RemoveOnSignal(const RemoveOnSignal&) = delete;
    RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

private:
    int slot_ = -1;  // -1 when every slot was taken or the path too long
};

// Puts a file set aside under the hidden name path back under name on a stop
// signal while the object lives, never replacing: where name was taken
// meanwhile, the file goes to the first free "<name>.kept-<n>" instead.
class PutBackOnSignal {
public:
    PutBackOnSignal(const std::string& path, const std::string& name);
    ~PutBackOnSignal();
    PutBackOnSignal(const PutBackOnSignal&) = delete;
    PutBackOnSignal& operator=(const PutBackOnSignal&) = delete;

private:
    int slot_ = -1;  // -1 when every slot was taken or a path too long
};

// Ends a child process at once (SIGKILL) on a stop signal while the object
// lives, before the registered paths are removed, so that it writes nothing
// more into them.
class KillOnSignal {
public:
    explicit KillOnSignal(int pid);
    ~KillOnSignal();
    KillOnSignal(const KillOnSignal&) = delete;
    KillOnSignal& operator=(const KillOnSignal&) = delete;

private:
    int slot_ = -1;  // -1 when every slot was taken
};

// Holds back the stop signals on this thread while the object lives, so that
// creating a working file and registering it for removal cannot be split by
// a signal; one that arrives meanwhile is acted on when the object goes.
class HoldStopSignals {
public:
    HoldStopSignals();
    ~HoldStopSignals();
    HoldStopSignals(const HoldStopSignals&) = delete;
    HoldStopSignals& operator=(const HoldStopSignals&) = delete;

private:
    unsigned char saved_[128];  // the thread's previous signal mask (a sigset_t)
};

}  // namespace platform
