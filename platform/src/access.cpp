/*
 * Says why a path cannot be used: each Why function returns an empty string when the path will do,
 * else a short reason, mostly ErrorText of the refusing errno. WhyFolderCannotBeMade climbs toward
 * the root to the first existing level, checks it with WhyNotWritableFolder, then tries making the
 * missing level below it.
 */
#include "platform/access.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

std::string WhyNotReadableFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal from
    // becoming the controlling one; fstat then checks the very file opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return ErrorText(errno);
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? std::string() : std::string("not a regular file");
}

std::string WhyNotWritableFolder(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return ErrorText(errno);
    if (!S_ISDIR(st.st_mode)) return ErrorText(ENOTDIR);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return ErrorText(errno);
    return std::string();
}

std::string WhyFolderCannotBeMade(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string below;  // the level under path that is missing
    for (;;) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            const std::string why = WhyNotWritableFolder(path);
            // A folder that looks writable may still refuse new entries (a
            // made-up file system): making the missing level tells why.
            if (!why.empty() || below.empty() || ::mkdir(below.c_str(), 0777) == 0) return why;
            return ErrorText(errno);
        }
        if (errno != ENOENT) return ErrorText(errno);
        // stat found nothing but lstat found an entry, so it is a dangling link.
        if (::lstat(path.c_str(), &st) == 0) return "it is a link that leads nowhere";
        const std::string::size_type slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) return ErrorText(ENOENT);
        below = path;
        path.erase(slash);
    }
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace platform
