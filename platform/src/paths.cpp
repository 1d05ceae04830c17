/*
 * Derives the program's folder, the home folder and the temporary folder, and splits, completes
 * and compares path text. Folder results end in '/' through WithTrailingSlash, so callers can
 * append a name directly. The results come from text work plus stat, the /proc/self/exe link and
 * the current folder.
 */
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/file_io.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string WithTrailingSlash(std::string text) {
    if (!text.empty() && text.back() != '/') text.push_back('/');
    return text;
}

std::string ProgramPath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // On failure the result is empty, and ProgramFolder then falls back to "./".
    return ec ? std::string() : exe.string();
}

std::string ProgramFolder() {
    const std::string exe = ProgramPath();
    if (exe.empty()) return "./";
    return WithTrailingSlash(std::filesystem::path(exe).parent_path().string());
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return WithTrailingSlash(home);
    // An unset or empty HOME falls back to the password database entry, and then to "/".
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return WithTrailingSlash(pw->pw_dir);
    return "/";
}

std::string TempFolder() {
    // Only an absolute $TMPDIR: a relative one would follow the current folder,
    // and one starting with '|' or '%' could be taken for a pipe or a device.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp == '/') return WithTrailingSlash(tmp);
    return "/tmp/";
}

std::string FullPath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    // ".." is left for the file system: after a link it leads elsewhere than
    // tidying the text would say.
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    if (ec || cwd.empty()) return path;
    if (path == ".") return cwd;
    // Only one leading "./" is dropped: with cwd "/home/a", "./x/y" gives "/home/a/x/y" and "x"
    // gives "/home/a/x".
    return WithTrailingSlash(cwd) + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

PathParts SplitPath(const std::string& path) {
    PathParts parts;
    std::string::size_type slash = path.rfind('/');
    std::string name;
    if (slash == std::string::npos) {
        name = path;
    } else {
        parts.folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
    // The extension keeps its dot and starts at the last dot: "a/b.tar.gz" gives folder "a/",
    // baseName "b.tar" and extension ".gz", while ".profile" gives an empty baseName.
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.baseName = name;
    } else {
        parts.baseName = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MoveFileNoReplace(const std::string& from, const std::string& to) { return RenameNoReplace(from, to) == 0; }

bool ListingOrderLess(const std::string& a, const std::string& b) {
    int c = CompareIgnoringAsciiCase(a, b);
    if (c != 0) return c < 0;
    // Names equal apart from case fall back to byte order, so "A" sorts before "a" and the order
    // has no ties between different names.
    return a < b;
}

}  // namespace platform
