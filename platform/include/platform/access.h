// Why the system refuses a path, in the system's own words, for messages that
// name a file or folder the run could not use.
#pragma once

#include <string>

namespace platform {

// "" when path names a regular file (links followed) that this process can
// open for reading; otherwise why not: the system's reason, or "not a regular
// file" for a folder, a FIFO or a device. Nothing is read and a FIFO is never
// waited on.
std::string WhyNotReadableFile(const std::string& path);

// "" when this process may create files in folder; otherwise why not (the
// folder is missing, is no folder, lies on a read-only file system or is not
// writable for this user). Nothing is created.
std::string WhyNotWritableFolder(const std::string& folder);

// Why folder could not be made (after an attempt to make it failed): why the
// deepest part of it that exists is no folder or takes no new entries (the
// system's answer to making the next level, which is made when it can be), a
// link on the way that leads nowhere, or the system's reason when the path
// itself is refused (too long). "" when nothing stands in the way.
std::string WhyFolderCannotBeMade(const std::string& folder);

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace platform
