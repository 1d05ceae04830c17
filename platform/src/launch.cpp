#include "platform/launch.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {
namespace {

// Double fork: the opener is re-parented to init, so it outlives us and
// never stays behind as a zombie of this process.
void StartXdgOpen(const std::string& url) {
    pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(0);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, STDIN_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
            if (devnull > STDERR_FILENO) ::close(devnull);
        }
        char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
        ::execvp("xdg-open", argv);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

Opener& CurrentOpener() {
    static Opener opener = StartXdgOpen;
    return opener;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string FileUrl(const std::string& absolutePath) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(hex[c >> 4]);
            url.push_back(hex[c & 15]);
        }
    }
    return url;
}

bool OpenLocalPath(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    CurrentOpener()(FileUrl(FullPath(path)));
    return true;
}

bool OpenLink(const std::string& url) {
    // Only the program's fixed links: a page on the web or a mail address. The
    // target must not be read as an option of the opener either.
    const bool page = StartsWith(url, "https://") && url.size() > 8;
    const bool mail = StartsWith(url, "mailto:") && url.size() > 7;
    if (!page && !mail) return false;
    CurrentOpener()(url);
    return true;
}

Opener SetOpener(Opener opener) {
    Opener previous = std::move(CurrentOpener());
    CurrentOpener() = opener ? std::move(opener) : Opener(StartXdgOpen);
    return previous;
}

}  // namespace platform
