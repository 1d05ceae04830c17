#include "platform/files.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/paths.h"

namespace platform {

namespace {

// Lists folder, calling visit(name, isFolder) for every entry but "." and "..".
template <typename Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const std::string base = WithTrailingSlash(folder);
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = false;
        if (entry->d_type == DT_DIR) {
            isFolder = true;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            isFolder = IsDirectory(base + name);
        }
        visit(name, isFolder);
    }
    ::closedir(dir);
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
    DIR* dir = ::opendir(base.c_str());
    if (dir) {
        while (const dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            std::string path = base + name;
            if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(base.c_str());
}

bool DeleteFile(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return IsDirectory(path);
}

bool IdentifyFile(const std::string& path, FileIdentity& identity) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    return true;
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

bool WriteWholeFile(const std::string& path, const std::string& bytes, bool append) {
    FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

}  // namespace platform
