/*
 * Wraps POSIX file and folder calls in small helpers that report failure through false, an empty
 * string, -1 or an errno value. Folder listings go through FolderEntries and ForEachEntry, and the
 * tree walk, the removals and the /proc scan are built on them. LockedFolder and
 * RemoveAbandonedFolders work together through flock: an owner holds an exclusive lock on its
 * folder while it lives, and a sweeper removes only folders whose lock it can take at once.
 * FileSetAside renames a file to a hidden name beside it and registers its put-back on a stop
 * before each rename.
 */
#include "platform/files.h"

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/signal_cleanup.h"

namespace platform {

namespace {

// An open folder's entries but "." and "..", closed when it goes (also when
// a visit throws).
class FolderEntries {
public:
    // opendir("") would fail, so an empty folder means the current one; when the open fails dir_
    // stays null and Next ends at once.
    explicit FolderEntries(const std::string& folder) : dir_(::opendir(folder.empty() ? "." : folder.c_str())) {}
    // The next entry, or null at the end (or when the folder did not open).
    const dirent* Next() {
        // readdir returns null both at the end and on an error, and either one ends the listing.
        while (const dirent* entry = dir_ ? ::readdir(dir_.get()) : nullptr)
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) return entry;
        return nullptr;
    }

private:
    struct Closer {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, Closer> dir_;
};

// Lists folder, calling visit(name, isFolder) for every entry but "." and "..".
template <typename Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
    FolderEntries entries(folder);
    const std::string base = WithTrailingSlash(folder);
    while (const dirent* entry = entries.Next()) {
        const std::string name = entry->d_name;
        bool isFolder = false;
        if (entry->d_type == DT_DIR) {
            isFolder = true;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // When d_type cannot be trusted (DT_UNKNOWN, or a link), the full path is asked of
            // IsDirectory; every other type counts as not a folder.
            isFolder = IsDirectory(base + name);
        }
        visit(name, isFolder);
    }
}

}  // namespace

bool NameTaken(const std::string& path) {
    struct stat st;
    // lstat, so a dangling link still counts as a taken name.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool EnsurePrivateFolder(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    // EEXIST is accepted from mkdir, so this check is what refuses a link, a file or a folder
    // owned by another user under that name.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // Group and other bits are cleared only when some are set, e.g. 0755 becomes 0700.
    if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = WithTrailingSlash(parent) + prefix + "XXXXXX";
    // mkdtemp replaces the six X in place; the result carries a trailing slash, or is empty on
    // failure.
    if (!::mkdtemp(pattern.data())) return "";
    return pattern + "/";
}

LockedFolder::LockedFolder(const std::string& parent, const std::string& prefix) {
    // A sweeper may take the lock between the folder's creation and ours and
    // remove the folder: then it is gone (no links left) and we make another.
    for (int attempt = 0; attempt < 8 && path_.empty(); ++attempt) {
        std::string folder = CreateUniqueFolder(parent, prefix);
        if (folder.empty()) return;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A folder that will not open is left behind, and another one is made.
        if (fd < 0) continue;
        struct stat st;
        // flock blocks until the lock is free; a link count of zero means a sweeper removed the
        // folder before we got the lock.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            fd_ = fd;
            path_ = folder;
        } else {
            ::close(fd);
        }
    }
}

LockedFolder::~LockedFolder() {
    // Closing the descriptor drops the lock; the folder stays on disk for a later
    // RemoveAbandonedFolders.
    if (fd_ >= 0) ::close(fd_);
}

void RemoveAbandonedFolders(const std::string& parent, const std::string& prefix) {
    const std::string base = WithTrailingSlash(parent);
    std::vector<std::string> stale;
    // Names are gathered first, so nothing is removed while the listing is open.
    ForEachEntry(base, [&](const std::string& name, bool isFolder) {
        if (isFolder && name.rfind(prefix, 0) == 0) stale.push_back(name);
    });
    for (const std::string& name : stale) {
        const std::string folder = base + name;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A living owner holds the lock; the lock of a dead one went with it.
        struct stat st;
        // LOCK_NB skips locked folders instead of waiting for them. flock locks on separate opens
        // conflict, so a folder this process holds through a LockedFolder is skipped too.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveFolderAndFiles(folder);
        ::close(fd);
    }
}

int CreateFileExclusive(const std::string& path, const std::string& content) {
    if (path.empty()) return ENOENT;
    // O_EXCL fails with EEXIST when the name exists, dangling links included; a write error after
    // this leaves the partial file in place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    const int error = WriteAll(fd, content.data(), content.size());
    ::close(fd);
    return error;
}

bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text) {
    // O_NONBLOCK keeps the open of a FIFO from waiting, and O_NOFOLLOW refuses a link as the last
    // part of the path.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= maxBytes;
    // The size comes from fstat: a file that is not regular or is over maxBytes gives empty text
    // and false.
    text.assign(ok ? static_cast<std::size_t>(st.st_size) : 0, '\0');
    std::size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    // A read error or an early end shortens text but still returns true; bytes added after the
    // fstat are not read.
    text.resize(done);
    ::close(fd);
    return ok;
}

// Signal 0 only checks for the process, and EPERM means it exists but belongs to someone else; pid
// 0 and below are refused because kill would address process groups.
bool ProcessExists(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::vector<std::string> ListTreeFolders(const std::string& root,
                                         const std::function<bool(const std::string& name)>& enter) {
    std::vector<std::string> folders;
    std::set<std::pair<dev_t, ino_t>> seen;
    // Depth first, pre-order: an explicit stack of the folders still to visit.
    std::vector<std::string> pending{WithTrailingSlash(root)};
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        struct stat st;
        // stat follows links, so a root that is a link is walked, but subfolders are added only
        // after lstat, so links inside the tree are never entered.
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (!seen.insert({st.st_dev, st.st_ino}).second) continue;  // a bind mount back into the tree
        folders.push_back(folder);
        std::vector<std::string> subs;
        ForEachEntry(folder, [&](const std::string& name, bool) {
            struct stat sub;
            // enter sees bare entry names; returning false leaves that entry out.
            if (enter && !enter(name)) return;
            if (::lstat((folder + name).c_str(), &sub) == 0 && S_ISDIR(sub.st_mode)) subs.push_back(name);
        });
        std::sort(subs.begin(), subs.end(), ListingOrderLess);
        // Pushed in reverse so the first in ListingOrderLess is popped next: for subs a, b the
        // stack gets b then a, and a is visited before b.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) pending.push_back(folder + *it + "/");
    }
    return folders;
}

std::vector<std::string> ListFileNames(const std::string& folder) {
    std::vector<std::string> names;
    ForEachEntry(folder, [&](const std::string& name, bool isFolder) {
        if (!isFolder) names.push_back(name);
    });
    return names;
}

std::vector<std::string> ListFolderNames(const std::string& folder) {
    std::vector<std::string> names;
    ForEachEntry(folder, [&](const std::string& name, bool isFolder) {
        if (isFolder) names.push_back(name);
    });
    return names;
}

void RemoveFolderAndFiles(const std::string& folder) {
    if (folder.empty()) return;
    const std::string base = WithTrailingSlash(folder);
    // Entries are removed without following links, so a link in the folder
    // never leads the delete anywhere else.
    {
        FolderEntries entries(base);
        while (const dirent* entry = entries.Next()) {
            struct stat st;
            const std::string path = base + entry->d_name;
            // Only entries that are not folders go; subfolders stay, and then the rmdir below
            // fails without a word.
            if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
        }
    }
    ::rmdir(base.c_str());
}

bool SpaceOfFileSystem(const std::string& path, FileSystemSpace& space) {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return false;
    // f_bavail counts the blocks left to unprivileged users; 1000 blocks of 4096 bytes give
    // 4096000.
    space.available = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    space.total = static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize;
    return true;
}

std::string ErrorText(int error) {
    char text[256];
    // The GNU strerror_r returns a pointer, either into text or to a static string, and it is
    // copied into the result before text goes.
    return ::strerror_r(error, text, sizeof text);
}

bool DeleteFile(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    // The mode is reduced by the umask; a name that already exists succeeds only when it is a
    // folder.
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return IsDirectory(path);
}

bool CreateDirectoryPath(const std::string& path) {
    const std::string::size_type last = path.rfind('/');
    if (last == std::string::npos) return true;
    // Makes each parent but the last: for "a/b/c.txt" the loop makes "a", then "a/b" is made
    // below. A leading slash at 0 is skipped, and only the last MakeFolder decides the result.
    for (std::string::size_type slash = path.find('/'); slash != last; slash = path.find('/', slash + 1)) {
        if (slash > 0) MakeFolder(path.substr(0, slash));
    }
    return last == 0 || MakeFolder(path.substr(0, last));
}

bool IdentifyFile(const std::string& path, FileIdentity& identity) {
    struct stat st;
    // stat follows links, so the identity is that of the link's target.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    return true;
}

long long FileSize(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool MakeSymbolicLink(const std::string& target, const std::string& path) {
    return !target.empty() && !path.empty() && ::symlink(target.c_str(), path.c_str()) == 0;
}

bool LookAtFile(const std::string& path, FileLook& look) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    look.device = st.st_dev;
    look.inode = st.st_ino;
    look.size = static_cast<long long>(st.st_size);
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    look.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

long long WallClockNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string ResolvedPath(const std::string& path) {
    if (path.empty()) return "";
    char* resolved = ::realpath(path.c_str(), nullptr);
    // realpath allocates its result with malloc, hence the free once it is copied.
    if (!resolved) return "";
    std::string result = resolved;
    ::free(resolved);
    return IsDirectory(result) ? WithTrailingSlash(result) : result;
}

bool IsPlantedLink(const std::string& path) {
    struct stat link;
    if (path.empty() || ::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
    const std::string::size_type slash = path.rfind('/');
    // The containing folder: "x" gives ".", "/x" gives "/", "a/b" gives "a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat dir;
    if (::stat(folder.c_str(), &dir) != 0) return false;
    // A shared folder is sticky and writable by all; a link there is planted when neither we nor
    // the folder's owner own it.
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid;
}

bool AppendToRegularFile(const std::string& path, const std::string& bytes) {
    struct stat st;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // Refused before opening: opening a pipe or a device may block or act.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // O_NOFOLLOW first: ELOOP then says that the last part of the path is a link.
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW, 0666);
    // A link is followed unless someone else planted it in a shared folder;
    // one we may follow cannot be swapped by them afterwards (the sticky bit).
    if (fd < 0 && errno == ELOOP) {
        if (IsPlantedLink(path)) {
            errno = EACCES;
            return false;
        }
        fd = ::open(path.c_str(), flags, 0666);
    }
    if (fd < 0) return false;
    int error = 0;
    // Checked again on the open file, since the name may not have existed at the stat above or may
    // have changed since.
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    else
        error = WriteAll(fd, bytes.data(), bytes.size());
    // errno carries the result, 0 on success, and a failing close is reported only when nothing
    // failed before it.
    if (::close(fd) != 0 && error == 0) error = errno;
    errno = error;
    return error == 0;
}

namespace {

// Whether a descriptor of a process we may look at names the file
// (device, inode) and was opened for writing.
bool WriterListedUnderProc(dev_t device, ino_t inode) {
    bool found = false;
    ForEachEntry("/proc", [&](const std::string& pid, bool) {
        // Only the numeric entries of /proc are processes; one whose fd folder cannot be read
        // lists nothing and is passed over.
        if (found || pid.find_first_not_of("0123456789") != std::string::npos) return;
        const std::string fds = "/proc/" + pid + "/fd/";
        for (const std::string& fd : ListFileNames(fds)) {
            struct stat st;
            if (::stat((fds + fd).c_str(), &st) != 0 || st.st_dev != device || st.st_ino != inode) continue;
            // "flags:\t0100001": the open flags in octal.
            FILE* info = std::fopen(("/proc/" + pid + "/fdinfo/" + fd).c_str(), "re");
            if (!info) continue;
            char line[128];
            unsigned long flags = 0;
            while (std::fgets(line, sizeof line, info))
                if (std::sscanf(line, "flags: %lo", &flags) == 1) break;
            std::fclose(info);
            // O_WRONLY and O_RDWR both count as writing.
            if ((flags & O_ACCMODE) != O_RDONLY) {
                found = true;
                return;
            }
        }
    });
    return found;
}

}  // namespace

bool HeldOpenForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Any doubt (the file will not open or stat) answers true.
    if (fd < 0) return true;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return true;
    }
    // A read lease is refused while any writer has the file open. A writer
    // that opens it while we hold the lease makes the kernel signal us: that
    // signal is SIGURG, which does nothing by default, instead of SIGIO, which
    // would end the program.
    bool leased = false;
    int error = 0;
    // The signal is set before the lease is asked for, so a lease is never held with SIGIO in
    // place.
    if (S_ISREG(st.st_mode) && ::fcntl(fd, F_SETSIG, SIGURG) == 0) {
        leased = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
        error = leased ? 0 : errno;
        // The lease is dropped at once; only whether it was granted matters.
        if (leased) ::fcntl(fd, F_SETLEASE, F_UNLCK);
    }
    ::close(fd);
    if (leased) return false;
    if (error == EAGAIN) return true;
    // Other refusals, such as a file that is not regular or one we do not own, fall back to the
    // /proc scan.
    return WriterListedUnderProc(st.st_dev, st.st_ino);
}

int MoveIntoFolder(const std::string& from, const std::string& folder, const std::string& name) {
    std::string entry = folder;
    while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    if (IsSymbolicLink(entry)) return ELOOP;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return errno;
    int error = 0;
    // name is taken relative to the open folder, so the folder cannot be swapped for a link after
    // the checks above.
    if (::renameat2(AT_FDCWD, from.c_str(), dir, name.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        // A file system without the exclusive rename: link fails when the name is taken.
        if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
            error = ::linkat(AT_FDCWD, from.c_str(), dir, name.c_str(), 0) == 0 ? 0 : errno;
            if (error == 0 && ::unlink(from.c_str()) != 0) {
                error = errno;
                ::unlinkat(dir, name.c_str(), 0);
            }
        }
    }
    ::close(dir);
    return error;
}

FileSetAside::FileSetAside(const std::string& path) : path_(path) {
    // A stop that has begun finishes without us; one that comes later waits
    // until the file is consumed or back. This thread takes no stop meanwhile,
    // so the wait cannot be for itself.
    stopWaits_.emplace();
    // When Started is false nothing is renamed and error_ is EINTR.
    if (!stopWaits_->Started()) {
        stopWaits_.reset();
        error_ = EINTR;
        return;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string aside = HiddenNameBeside(path, "aside");
        // Registered first: a stop on another thread finds the file under
        // either name, and puts back only what is under the hidden one.
        onStop_.emplace(aside, path);
        error_ = RenameNoReplace(path, aside);
        if (error_ == 0) {
            aside_ = std::move(aside);
            return;
        }
        onStop_.reset();
        // Only a taken hidden name (EEXIST) is worth another try, up to 8 names in all.
        if (error_ != EEXIST) break;
    }
}

FileSetAside::~FileSetAside() {
    // A file still set aside goes back under its name, or a ".kept-" name beside it; the stop
    // registration is released before the stop wait.
    if (!aside_.empty()) PutBack();
    onStop_.reset();
    stopWaits_.reset();
}

int FileSetAside::Delete() {
    if (aside_.empty()) return ENOENT;
    if (::unlink(aside_.c_str()) != 0) return errno;
    // aside_ and the registration are cleared only on success, so after a failure the destructor
    // can still put the file back; the same holds for MoveInto and Restore.
    aside_.clear();
    onStop_.reset();
    return 0;
}

int FileSetAside::MoveInto(const std::string& folder, const std::string& name) {
    if (aside_.empty()) return ENOENT;
    const int error = MoveIntoFolder(aside_, folder, name);
    if (error != 0) return error;
    aside_.clear();
    onStop_.reset();
    return 0;
}

int FileSetAside::Restore() {
    if (aside_.empty()) return ENOENT;
    const int error = RenameNoReplace(aside_, path_);
    if (error != 0) return error;
    aside_.clear();
    onStop_.reset();
    return 0;
}

std::string FileSetAside::PutBack() {
    if (aside_.empty()) return "";
    // The 32 extra bytes hold ".kept-", up to three digits and the terminator.
    std::string wentTo(path_.size() + 32, '\0');
    // On failure the file stays aside and "" is returned.
    if (PutBackUnderName(aside_.c_str(), path_.c_str(), wentTo.data(), wentTo.size()) != 0) return "";
    wentTo.resize(std::strlen(wentTo.c_str()));
    aside_.clear();
    onStop_.reset();
    return wentTo;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, bool append) {
    FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even after a short write; both must succeed.
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

int MoveFile(const std::string& from, const std::string& to, AtTarget existing) {
    const int renamed = existing == AtTarget::Replace ? (::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno)
                                                      : RenameNoReplace(from, to);
    // Only EXDEV, a target on another file system, falls back to copying; any other result of the
    // rename is final.
    if (renamed != EXDEV) return renamed;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    std::unique_ptr<AtomicOutputFile> out;
    std::optional<RemoveOnSignal> onStop;
    {
        // A hidden partial copy (where the file system has no unnamed files)
        // and its removal on a stop come into being together.
        HoldStopSignals hold;
        out = AtomicOutputFile::Create(to);
        if (out && !out->TempPath().empty()) onStop.emplace(out->TempPath(), RemoveOnSignal::Kind::File);
    }
    // A failed Create is reported as EIO.
    int error = out ? 0 : EIO;
    char buffer[1 << 16];
    while (error == 0) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        error = WriteAll(out->Descriptor(), buffer, static_cast<std::size_t>(got));
    }
    ::close(in);
    // Keep flushes, syncs and renames the copy into place, honouring existing.
    if (error == 0) error = out->Keep(existing);
    // The source goes only once the copy is in place; a failing unlink is ignored and leaves both
    // files. On an error out is destroyed, which discards the partial copy.
    if (error == 0) ::unlink(from.c_str());
    return error;
}

}  // namespace platform
