// File and folder operations the conversion engine needs beyond paths.h:
// private working folders, listings, deletes and name tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/signal_cleanup.h"

namespace platform {

// True when a directory entry of that name exists in any form (file, folder,
// dangling link, unreadable file). Output names use this test, so a name that
// is there but cannot be read still counts as taken.
bool NameTaken(const std::string& path);

// Makes sure folder (with or without a trailing '/') is a private folder of the
// current user: creates it with mode 0700 when missing, refuses it when it is a
// symbolic link, not a folder or owned by another user, and takes group and
// other permissions away from a folder of ours. Returns false when refused.
bool EnsurePrivateFolder(const std::string& folder);

// Creates a fresh, uniquely named folder (mode 0700) inside parent, whose name
// starts with prefix. Returns its path with a trailing '/', or "" on failure.
std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix);

// A fresh folder made like CreateUniqueFolder that stays locked while the
// object lives, so that RemoveAbandonedFolders can tell it from the folder of
// a process that has ended. The lock goes with the object (or the process).
class LockedFolder {
public:
    LockedFolder(const std::string& parent, const std::string& prefix);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    const std::string& Path() const { return path_; }  // ends with '/'; "" when it could not be made

private:
    std::string path_;
    int fd_ = -1;
};

// Removes the folders (with their files) in parent whose names start with
// prefix, that belong to this user and that no living LockedFolder holds: the leftovers of processes that
// were killed. Links and sub-folders inside them are never followed.
void RemoveAbandonedFolders(const std::string& parent, const std::string& prefix);

// Creates path as a new file holding content (empty by default), failing when
// any entry of that name exists (a link included). 0 on success, else the
// errno value (EEXIST when taken).
int CreateFileExclusive(const std::string& path, const std::string& content = {});

// Reads a regular file of at most maxBytes into text (a link is not
// followed); false when it cannot be read or is larger.
bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text);

// True when a process of that id exists (whoever owns it).
bool ProcessExists(int pid);

// Folders of the tree at root, root first, then depth first with each
// folder's sub-folders in listing order. Linked folders are never descended
// into (a link to a folder elsewhere would lead the walk out of the tree);
// root itself may be a link. Every path ends with '/'. When enter is given,
// a sub-folder whose name it refuses is left out with everything below it.
std::vector<std::string> ListTreeFolders(const std::string& root,
                                         const std::function<bool(const std::string& name)>& enter = {});

// Names of the entries of folder that are not folders (files, links, others),
// in no particular order. An unreadable folder gives an empty list.
std::vector<std::string> ListFileNames(const std::string& folder);

// Names of the sub-folders of folder (following links), in no particular order.
std::vector<std::string> ListFolderNames(const std::string& folder);

// Deletes the non-folder entries of folder, then the folder itself. Sub-folders
// are left alone (and then the folder stays). Failures are ignored.
void RemoveFolderAndFiles(const std::string& folder);

// Writes bytes to path in one open, one write and one close: replacing the
// file's content, or appended at its end when append is true (the file is
// created when missing). False when any step failed.
bool WriteWholeFile(const std::string& path, const std::string& bytes, bool append = false);

// Appends bytes to the regular file at path (created when missing) with one
// write on a descriptor opened for appending, so blocks that two processes
// append at the same time never cut into each other. Anything that is not a
// regular file (a pipe, a device, a folder) is refused without waiting on it,
// and so is a link that someone else planted in a sticky, world-writable
// folder (the rule the kernel's protected_symlinks applies). False when any
// step failed, with errno saying why.
bool AppendToRegularFile(const std::string& path, const std::string& bytes);

// True when following the link path would cross a planted link: path is a
// symbolic link in a sticky, world-writable folder, owned neither by the
// caller nor by that folder's owner.
bool IsPlantedLink(const std::string& path);

// Bytes an unprivileged user may still write on the file system that holds
// path, and that file system's whole size; false when it cannot be read.
struct FileSystemSpace {
    unsigned long long available = 0;
    unsigned long long total = 0;
};
bool SpaceOfFileSystem(const std::string& path, FileSystemSpace& space);

// The system's text for an errno value ("File name too long").
std::string ErrorText(int error);

// Moves the file from to to: one rename on the same file system; across file
// systems a copy that appears at to whole (as AtomicOutputFile writes it; a
// stop signal removes a hidden partial copy), then from is deleted. 0, or the
// errno value of the step that failed (to is then left as it was).
int MoveFile(const std::string& from, const std::string& to, AtTarget existing);
inline int MoveFileOver(const std::string& from, const std::string& to) {
    return MoveFile(from, to, AtTarget::Replace);
}

// Deletes one file; false when it could not be deleted (errno says why).
bool DeleteFile(const std::string& path);

// Creates one folder level (mode 0777 less the umask); true when it exists afterwards.
bool MakeFolder(const std::string& path);

// Creates, from the left, every folder named by the part of path before each
// '/'; what follows the last '/' is not created. True when the folder before
// the last '/' exists afterwards (a path without '/' names nothing to create).
bool CreateDirectoryPath(const std::string& path);

// Device and inode of what path names (following links); false when it cannot be read.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
bool IdentifyFile(const std::string& path, FileIdentity& identity);

// Size in bytes of what path names (following links); -1 when it cannot be read.
long long FileSize(const std::string& path);

// Creates the symbolic link path pointing at target; false when it cannot.
bool MakeSymbolicLink(const std::string& target, const std::string& path);

// What a name holds (following links): which file, its size and its
// last-modification time. Two equal looks at one name mean the same file,
// unchanged: not replaced by another, not written meanwhile.
struct FileLook {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;  // nanoseconds since the epoch
    bool operator==(const FileLook&) const = default;
};
bool LookAtFile(const std::string& path, FileLook& look);

// True when some process holds the file open for writing (a copy still under
// way). Asked through a read lease, which the kernel refuses while any writer
// has the file open; where no lease can be taken (a file of another user, a
// file system without leases), through the open descriptors listed under
// /proc. A file that cannot be opened counts as held.
bool HeldOpenForWriting(const std::string& path);

// Moves the file from into folder under name, never replacing an entry of
// that name and refusing a folder that is a symbolic link (ELOOP): a link
// planted there cannot lead the move elsewhere. 0, or the errno value.
int MoveIntoFolder(const std::string& from, const std::string& folder, const std::string& name);

// A file taken from its name before it is deleted or moved, so that what goes
// is the file that was looked at: between a look at a name and an act on it
// another file can be renamed in under the name, but the file renamed aside
// stays the one it is. Taken, it has a hidden name in its folder
// (HiddenNameBeside, suffix "aside"). A stop signal waits for a delete or move
// under way and then puts the file back (PutBack's rule); so does the object
// when it goes while it still holds the file.
class FileSetAside {
public:
    // Renames path aside, never replacing. Stop signals are held back on this
    // thread while the object lives.
    explicit FileSetAside(const std::string& path);
    ~FileSetAside();
    FileSetAside(const FileSetAside&) = delete;
    FileSetAside& operator=(const FileSetAside&) = delete;

    // 0 when the file was taken, else the errno value of the rename (ENOENT:
    // nothing was there; EINTR: a stop is under way).
    int Error() const { return error_; }
    // The hidden name while the file is held; "" otherwise.
    const std::string& AsidePath() const { return aside_; }
    // Deletes the file. 0, or the errno value (it is then still held).
    int Delete();
    // Moves it into folder under name, as MoveIntoFolder. 0, or the errno
    // value (it is then still held).
    int MoveInto(const std::string& folder, const std::string& name);
    // Renames it back under its name, never replacing. 0, or the errno value
    // (EEXIST when the name was taken meanwhile; it is then still held).
    int Restore();
    // Renames it back under its name, never replacing: where the name was
    // taken meanwhile, to the first free "<name>.kept-<n>". The name it went
    // to; "" when neither could be made (it then stays under its hidden name).
    std::string PutBack();

private:
    std::string path_;
    std::string aside_;
    int error_ = 0;
    HoldStopSignals hold_;
    std::optional<StopWaitsForThis> stopWaits_;
    std::optional<PutBackOnSignal> onStop_;
};

// The wall-clock time in nanoseconds since the epoch, as file times count it.
long long WallClockNs();

// True when path itself is a symbolic link (the link is not followed).
bool IsSymbolicLink(const std::string& path);

// The absolute form of path with every link resolved (with '/' when it names a
// folder); "" when it cannot be resolved.
std::string ResolvedPath(const std::string& path);

}  // namespace platform
