/*
 * Writes and removes the program's desktop entry in the autostart folder under the XDG config
 * home. The program path is escaped twice, for the Exec quoting and for the key file, and the
 * entry is written through AtomicOutputFile, kept only when every byte went out.
 */
#include "platform/autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace platform {

namespace {

std::string ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return WithTrailingSlash(config);
    return HomeFolder() + ".config/";
}

// Creates every level of folder (which ends with '/').
void MakeFolders(const std::string& folder) {
    // Starts at index 1 so a leading '/' yields no empty prefix; results of MakeFolder are not
    // checked.
    for (std::string::size_type slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        MakeFolder(folder.substr(0, slash));
}

}  // namespace

std::string AutostartEntryPath(const std::string& fileName) { return ConfigHome() + "autostart/" + fileName; }

// First layer quotes for Exec, putting a backslash before " ` $ and \; second layer doubles every
// backslash and every % for the key file, e.g. /a$b gives "/a\$b" and then "/a\\$b". A control
// character gives "" because a line break would start another key.
std::string DesktopExecValue(const std::string& programPath) {
    std::string quoted = "\"";
    for (char c : programPath) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "";
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value.push_back('\\');
        if (c == '%') value.push_back('%');
        value.push_back(c);
    }
    return value;
}

bool WriteAutostartEntry(const std::string& fileName, const std::string& name, const std::string& programPath) {
    const std::string exec = DesktopExecValue(programPath);
    // An empty program path is refused too, though it would quote as "".
    if (exec.empty() || programPath.empty()) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    const std::string path = AutostartEntryPath(fileName);
    MakeFolders(SplitPath(path).folder);
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
                             "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    std::unique_ptr<AtomicOutputFile> file = AtomicOutputFile::Create(path);
    if (!file) return false;
    // A short write returns false before Keep is called.
    if (std::fwrite(text.data(), 1, text.size(), file->Stream()) != text.size()) return false;
    return file->Keep() == 0;
}

bool RemoveAutostartEntry(const std::string& fileName) {
    // An entry already missing counts as removed.
    return ::unlink(AutostartEntryPath(fileName).c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
