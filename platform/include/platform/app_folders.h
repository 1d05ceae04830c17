// Where the programs keep files they write "beside themselves".
#pragma once

#include <string>

namespace platform {

// The folder for log files whose folder is "the program's folder": the program
// folder when the user may write to it (a build tree, a portable copy), else
// $XDG_STATE_HOME/pixmora-converter/ (default ~/.local/state/pixmora-converter/),
// created when missing. Always ends with '/'.
std::string LogFolderBesideProgram();

}  // namespace platform
