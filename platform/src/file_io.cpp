#include "platform/file_io.h"
#include "platform/input_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

// Whether the open file lies on a file system the kernel makes up as it is
// read (process and kernel state: /proc, /sys and the like). Its "regular"
// files have no true size and may never end, or read the kernel's memory
// maps at a few MB a second for days.
bool OnPseudoFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case ANON_INODE_FS_MAGIC:
    case PIPEFS_MAGIC:
    case SOCKFS_MAGIC:
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
        return true;
    default:
        return false;
    }
}

}  // namespace

// O_NONBLOCK keeps the open of a FIFO without a writer from waiting; the
// descriptor goes back to blocking reads once it is known to be a regular file.
extern "C" FILE* PlatformOpenRegularFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || OnPseudoFileSystem(fd) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) ::close(fd);
    return file;
}

namespace platform {

void CloseDescriptor(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

std::unique_ptr<RandomAccessFile> RandomAccessFile::Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<RandomAccessFile>(new RandomAccessFile(fd, static_cast<std::uint64_t>(st.st_size)));
}

RandomAccessFile::~RandomAccessFile() { ::close(fd_); }

bool RandomAccessFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    return platform::ReadAt(fd_, offset, buffer, count);
}

int DuplicateDescriptor(int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

bool SeekToStart(int descriptor) { return ::lseek(descriptor, 0, SEEK_SET) == 0; }

long long OpenFileSize(int descriptor) {
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool ReadAt(int descriptor, std::uint64_t offset, void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::pread(descriptor, out, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAt(int descriptor, std::uint64_t offset, const void* data, std::size_t count) {
    const auto* in = static_cast<const unsigned char*>(data);
    while (count > 0) {
        const ssize_t n = ::pwrite(descriptor, in, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        in += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

std::string RandomSuffix() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(8, 'x');
    for (char& c : s) c = kChars[engine() % (sizeof kChars - 1)];
    return s;
}

// A hidden partial copy of targetPath.
std::string HiddenName(const std::string& targetPath) { return HiddenNameBeside(targetPath, "tmp"); }

}  // namespace

std::string HiddenNameBeside(const std::string& path, const char* suffix) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 200);
    return folder + "." + name + "." + RandomSuffix() + "." + suffix;
}

bool IsHiddenNameOf(const std::string& entry, const std::string& name, const char* suffix) {
    const std::string prefix = "." + name.substr(0, 200) + ".";
    const std::string end = std::string(".") + suffix;
    if (entry.size() != prefix.size() + 8 + end.size() || !entry.starts_with(prefix) || !entry.ends_with(end))
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + 8; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::unique_ptr<AtomicOutputFile> AtomicOutputFile::Create(const std::string& targetPath) {
    if (targetPath.empty() || targetPath.back() == '/') return nullptr;
    const std::size_t slash = targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
    // Where the file system can, the file has no name until Keep: a process
    // killed while writing leaves nothing behind.
    const int unnamed = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (unnamed >= 0) return std::unique_ptr<AtomicOutputFile>(new AtomicOutputFile(unnamed, "", targetPath));
    std::string temp = HiddenName(targetPath);
    for (int attempt = 0; attempt < 16; ++attempt, temp = HiddenName(targetPath)) {
        int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return std::unique_ptr<AtomicOutputFile>(new AtomicOutputFile(fd, temp, targetPath));
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

AtomicOutputFile::~AtomicOutputFile() { Discard(); }

std::FILE* AtomicOutputFile::Stream() {
    if (!stream_ && fd_ >= 0) {
        stream_ = ::fdopen(fd_, "w+b");
        if (stream_) std::setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
    }
    return stream_;
}

int AtomicOutputFile::DetachDescriptor() {
    if (stream_ || fd_ < 0) return -1;
    // An unnamed file is linked into place through our own descriptor, so the
    // caller gets a copy of it.
    if (tempPath_.empty()) return DuplicateDescriptor(fd_);
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void AtomicOutputFile::CloseFile() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
        fd_ = -1;
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void AtomicOutputFile::Discard() {
    CloseFile();
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    targetPath_.clear();
}

int AtomicOutputFile::Keep(AtTarget existing) {
    if (targetPath_.empty()) return EINVAL;
    int error = 0;
    auto fail = [&error](int code) {
        if (error == 0) error = code != 0 ? code : EIO;
    };
    if (stream_ && (std::fflush(stream_) != 0 || std::ferror(stream_))) fail(errno);
    // The data reaches the disk before the new name does, so a crash never
    // leaves a target that is named but empty.
    if (error == 0) {
        int syncFd = fd_;
        if (syncFd < 0 && !tempPath_.empty()) syncFd = ::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
        if (syncFd < 0 || ::fsync(syncFd) != 0) fail(errno);
        if (syncFd >= 0 && syncFd != fd_) ::close(syncFd);
    }
    if (error == 0 && tempPath_.empty()) {
        // Give the unnamed file a hidden name beside the target first: the
        // rename below then replaces the target in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string temp = HiddenName(targetPath_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempPath_ = temp;
                break;
            }
            if (errno != EEXIST) break;
        }
        if (tempPath_.empty()) fail(errno);
    }
    if (stream_) {
        if (std::fclose(stream_) != 0) fail(errno);
        stream_ = nullptr;
        fd_ = -1;
    } else if (fd_ >= 0) {
        if (::close(fd_) != 0) fail(errno);
        fd_ = -1;
    }
    if (error == 0) {
        if (existing == AtTarget::Replace) {
            if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) fail(errno);
        } else if (const int refused = RenameNoReplace(tempPath_, targetPath_); refused != 0) {
            fail(refused);
        }
    }
    if (error == 0) {
        tempPath_.clear();
        targetPath_.clear();
        return 0;
    }
    Discard();
    return error;
}

int WriteAll(int descriptor, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = ::write(descriptor, bytes + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return EIO;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

int RenameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // The file system cannot do an exclusive rename: link fails with EEXIST
    // when the target is there, so nothing is ever replaced.
    if (::link(from, to) != 0) return errno;
    if (::unlink(from) != 0) {
        const int error = errno;
        ::unlink(to);
        return error;
    }
    return 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) { return RenameNoReplace(from.c_str(), to.c_str()); }

namespace {
// to + ".kept-" + n, into out (of capacity bytes); false when it does not fit.
bool KeptName(const char* to, unsigned n, char* out, std::size_t capacity) {
    static const char kTag[] = ".kept-";
    char digits[12];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < sizeof digits);
    const std::size_t length = std::strlen(to);
    if (length + sizeof kTag - 1 + count + 1 > capacity) return false;
    std::memcpy(out, to, length);
    std::memcpy(out + length, kTag, sizeof kTag - 1);
    char* at = out + length + sizeof kTag - 1;
    while (count > 0) *at++ = digits[--count];
    *at = '\0';
    return true;
}
}  // namespace

int PutBackUnderName(const char* from, const char* to, char* wentTo, std::size_t capacity) {
    int error = RenameNoReplace(from, to);
    if (error == 0) {
        if (std::strlen(to) < capacity) std::memcpy(wentTo, to, std::strlen(to) + 1);
        return 0;
    }
    for (unsigned n = 1; error == EEXIST && n <= 999; ++n) {
        if (!KeptName(to, n, wentTo, capacity)) return ENAMETOOLONG;
        error = RenameNoReplace(from, wentTo);
    }
    if (error != 0 && capacity > 0) wentTo[0] = '\0';
    return error;
}

}  // namespace platform
