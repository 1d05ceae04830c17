// Opening a local file or folder with the user's preferred program.
#pragma once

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

}  // namespace platform
