/*
 * Picks the log folder: the program's own when writable, else pixmora-converter/ below an absolute
 * $XDG_STATE_HOME or ~/.local/state/.
 */
#include "platform/app_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {

std::string LogFolderBesideProgram() {
    const std::string program = ProgramFolder();
    if (CanWriteFolder(program)) return program;
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base = (state && *state == '/') ? WithTrailingSlash(state)
                                                : HomeFolder() + ".local/state/";
    std::string folder = base + "pixmora-converter/";
    std::error_code ec;
    // A failure is ignored: the path is returned even when it could not be made.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace platform
