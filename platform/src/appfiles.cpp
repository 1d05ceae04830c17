/*
 * Locates the help file beside the program and the folder for config or state files, preferring a
 * writable program folder.
 */
#include "platform/appfiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace platform {

std::string HelpFilePath() { return ProgramFolder() + "help.html"; }

bool IsWritableFolder(const std::string& path) {
    return IsDirectory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string AppFileFolder(AppFileKind kind, const std::string& appName) {
    std::string program = ProgramFolder();
    if (IsWritableFolder(program)) return program;
    const char* variable = kind == AppFileKind::Config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME";
    const char* base = std::getenv(variable);
    // Only an absolute variable counts: XDG_CONFIG_HOME=cfg gives HomeFolder() + ".config/" +
    // appName + "/".
    std::string root = (base && base[0] == '/')
                           ? WithTrailingSlash(base)
                           : HomeFolder() + (kind == AppFileKind::Config ? ".config/" : ".local/state/");
    std::string folder = root + appName + "/";
    std::error_code ec;
    // Errors are ignored; the folder is returned whether or not it exists.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace platform
