// File-system helpers: the only place that knows how Linux names folders,
// temporary space and the running program.
#pragma once

#include <string>

namespace platform {

// Folder of the running program file (/proc/self/exe), with a trailing '/'.
std::string ProgramFolder();

// Full path of the running program file; "" when it cannot be read.
std::string ProgramPath();

// The user's home folder with a trailing '/' ($HOME, else the password entry).
std::string HomeFolder();

// The user's temporary folder: $TMPDIR when it is an absolute path, else /tmp,
// with a trailing '/'.
std::string TempFolder();

// Absolute form of path: a relative path is put below the current folder. The
// text is not tidied: "." and ".." stay for the file system to resolve, since
// a ".." after a link leads elsewhere than the text says. A trailing '/' stays.
std::string FullPath(const std::string& path);

// A path split the way the print-file converter names its outputs.
struct PathParts {
    std::string folder;     // everything up to and including the last '/', or empty
    std::string baseName;   // file name without its extension
    std::string extension;  // from the last '.' of the file name, with the dot, or empty
};
PathParts SplitPath(const std::string& path);

// Appends '/' unless text is empty or already ends with one.
std::string WithTrailingSlash(std::string text);

// True when path names an existing folder (following links). Never changes the
// process's current folder.
bool IsDirectory(const std::string& path);

// True when path names an existing regular file (following links).
bool IsRegularFile(const std::string& path);

// Moves a file without ever replacing an existing target: renameat2 with
// RENAME_NOREPLACE, falling back to link + unlink where the file system lacks it.
// Returns false, leaving both names untouched, when the target exists or the move fails.
bool MoveFileNoReplace(const std::string& from, const std::string& to);

// Sorts names the way users expect a folder listing: case-insensitively, ties byte-wise.
bool ListingOrderLess(const std::string& a, const std::string& b);

}  // namespace platform
