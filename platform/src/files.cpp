#include "platform/files.h"

#include <dirent.h>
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
#include <set>
#include <utility>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace platform {

namespace {

// An open folder's entries but "." and "..", closed when it goes (also when
// a visit throws).
class FolderEntries {
public:
    explicit FolderEntries(const std::string& folder) : dir_(::opendir(folder.empty() ? "." : folder.c_str())) {}
    // The next entry, or null at the end (or when the folder did not open).
    const dirent* Next() {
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
            isFolder = IsDirectory(base + name);
        }
        visit(name, isFolder);
    }
}

}  // namespace

bool NameTaken(const std::string& path) {
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool EnsurePrivateFolder(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = WithTrailingSlash(parent) + prefix + "XXXXXX";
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
        if (fd < 0) continue;
        struct stat st;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            fd_ = fd;
            path_ = folder;
        } else {
            ::close(fd);
        }
    }
}

LockedFolder::~LockedFolder() {
    if (fd_ >= 0) ::close(fd_);
}

void RemoveAbandonedFolders(const std::string& parent, const std::string& prefix) {
    const std::string base = WithTrailingSlash(parent);
    std::vector<std::string> stale;
    ForEachEntry(base, [&](const std::string& name, bool isFolder) {
        if (isFolder && name.rfind(prefix, 0) == 0) stale.push_back(name);
    });
    for (const std::string& name : stale) {
        const std::string folder = base + name;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A living owner holds the lock; the lock of a dead one went with it.
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveFolderAndFiles(folder);
        ::close(fd);
    }
}

int CreateFileExclusive(const std::string& path) {
    if (path.empty()) return ENOENT;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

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
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (!seen.insert({st.st_dev, st.st_ino}).second) continue;  // a bind mount back into the tree
        folders.push_back(folder);
        std::vector<std::string> subs;
        ForEachEntry(folder, [&](const std::string& name, bool) {
            struct stat sub;
            if (enter && !enter(name)) return;
            if (::lstat((folder + name).c_str(), &sub) == 0 && S_ISDIR(sub.st_mode)) subs.push_back(name);
        });
        std::sort(subs.begin(), subs.end(), ListingOrderLess);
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
            if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
        }
    }
    ::rmdir(base.c_str());
}

bool SpaceOfFileSystem(const std::string& path, FileSystemSpace& space) {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return false;
    space.available = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    space.total = static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize;
    return true;
}

bool DeleteFile(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return IsDirectory(path);
}

bool CreateDirectoryPath(const std::string& path) {
    const std::string::size_type last = path.rfind('/');
    if (last == std::string::npos) return true;
    for (std::string::size_type slash = path.find('/'); slash != last; slash = path.find('/', slash + 1)) {
        if (slash > 0) MakeFolder(path.substr(0, slash));
    }
    return last == 0 || MakeFolder(path.substr(0, last));
}

bool IdentifyFile(const std::string& path, FileIdentity& identity) {
    struct stat st;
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
    look.size = static_cast<long long>(st.st_size);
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
    if (!resolved) return "";
    std::string result = resolved;
    ::free(resolved);
    return IsDirectory(result) ? WithTrailingSlash(result) : result;
}

bool AppendToRegularFile(const std::string& path, const std::string& bytes) {
    struct stat st;
    // Refused before opening: opening a pipe or a device may block or act.
    if (path.empty() || (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, bytes.data(), bytes.size()) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, bool append) {
    FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

}  // namespace platform
