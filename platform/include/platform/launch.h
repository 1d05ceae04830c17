// Opening a local file or folder, or one of the program's fixed links, with the
// user's preferred program.
#pragma once

#include <functional>
#include <string>

namespace platform {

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

// What OpenLocalPath and OpenLink hand the URL to: by default a detached
// xdg-open. Tests install a recording opener; an empty function restores the
// default. Returns the previous one.
using Opener = std::function<void(const std::string& url)>;
Opener SetOpener(Opener opener);

}  // namespace platform
