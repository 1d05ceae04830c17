// Starting a program as a child of this process. posix_spawn does the work,
// so it is safe in a process with threads: nothing of this process runs in the
// child between its creation and the program's start.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {

// What a child's standard stream is joined to.
inline constexpr int kNullDevice = -1;  // /dev/null
inline constexpr int kInherit = -2;     // the same file as this process's

struct SpawnOptions {
    // The child's standard input, output and error: kNullDevice, kInherit,
    // or a descriptor of this process that the child gets as that stream.
    int input = kNullDevice;
    int output = kInherit;
    int error = kInherit;
    // More descriptors for the child: {its number in the child, the
    // descriptor here}. Give descriptors above 2 here and above the child
    // numbers in use, so no hand-over overwrites another before it is made.
    std::vector<std::pair<int, int>> descriptors;
    // The child leads a new session, away from this process's terminal and
    // process group.
    bool newSession = false;
};

// Starts argv[0] (searched on PATH unless it holds a '/') with argv as its
// argument vector and this process's environment, never through a shell. The
// child starts with no signal blocked and every signal's action at its
// default, whatever this thread blocks or this process ignores. Descriptors
// not handed over that are marked close-on-exec stay here. Returns the
// child's process id, or -1 with errno set when it could not be started (the
// program not found or not runnable included).
pid_t SpawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Waits for the child to end, resuming after interruptions. Its exit status,
// or -1 when it was ended by a signal or cannot be waited for (pid <= 0
// included: never "any child").
int WaitForProgram(pid_t pid);

}  // namespace platform
