// Where a program keeps the files it writes "beside itself" (its settings file,
// a log whose folder is the program's folder).
#pragma once

#include <string>

namespace platform {

// Name of the per-user folders both programs share.
inline constexpr const char* kAppFolderName = "pixmora-converter";

enum class AppFileKind {
    Config,  // settings: $XDG_CONFIG_HOME (default ~/.config)
    State,   // logs: $XDG_STATE_HOME (default ~/.local/state)
};

// help.html, the help page both programs open: beside the program file.
std::string HelpFilePath();

// True when path names a folder this process may create files in.
bool IsWritableFolder(const std::string& path);

// The program's folder when the user can write to it (a build tree or a portable
// copy); otherwise the per-user folder of kind for appName, e.g.
// ~/.config/<appName>/, created when missing. Always ends with '/'.
std::string AppFileFolder(AppFileKind kind, const std::string& appName);

}  // namespace platform
