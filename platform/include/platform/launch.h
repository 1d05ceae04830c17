// Starting other programs: opening a local file or folder, or one of the
// program's fixed links, with the user's preferred program, and running a
// command with an argument vector.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// How a started program relates to this process.
enum class LaunchMode {
    Wait,      // run to its end; the result is its exit status
    Detached,  // left running on its own, never waited for; the result is 0 once it was started
};

// Starts argv[0], searched on PATH, with argv as its argument vector (never
// through a shell) and standard input from /dev/null. Wait gives the program's
// exit status, or -1 when it could not be started or was ended by a signal;
// Detached gives 0, or -1 when it could not be started. Goes through the
// installed runner.
int RunProgram(const std::vector<std::string>& argv, LaunchMode mode);

// Installs the runner RunProgram goes through (tests record the commands instead
// of starting them); an empty function restores the real one. Returns the
// previous runner.
using ProgramRunner = std::function<int(const std::vector<std::string>& argv, LaunchMode mode)>;
ProgramRunner SetProgramRunner(ProgramRunner runner);

// The file:// URL of an absolute local path, with every byte outside the
// unreserved set (and '/') percent-encoded.
std::string FileUrl(const std::string& absolutePath);

// Opens an existing local file or folder through xdg-open, started detached
// with an argument vector (never a shell string) and passed as a file:// URL,
// so no name can be taken for an option or a command. Returns false without
// starting anything when path names nothing; the opener's own result is not
// waited for.
bool OpenLocalPath(const std::string& path);

// Opens one of the program's own fixed links (an https page or a mailto
// address) through xdg-open, started like OpenLocalPath. Any other kind of
// target is refused: returns false and starts nothing.
bool OpenLink(const std::string& url);

// What OpenLocalPath and OpenLink hand the URL to: by default xdg-open started
// detached through RunProgram. Tests install a recording opener; an empty
// function restores the default. Returns the previous one.
using Opener = std::function<void(const std::string& url)>;
Opener SetOpener(Opener opener);

}  // namespace platform
