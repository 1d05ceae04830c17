#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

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
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        ssize_t n = ::pread(fd_, out, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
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

}  // namespace

std::unique_ptr<AtomicOutputFile> AtomicOutputFile::Create(const std::string& targetPath) {
    if (targetPath.empty() || targetPath.back() == '/') return nullptr;
    const std::size_t slash = targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
    // The temporary name must fit where the target's name fits.
    const std::string name = (slash == std::string::npos ? targetPath : targetPath.substr(slash + 1)).substr(0, 200);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = folder + "." + name + "." + RandomSuffix() + ".tmp";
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
    if (stream_) return -1;
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void AtomicOutputFile::Discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
        fd_ = -1;
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

bool AtomicOutputFile::Commit() {
    if (tempPath_.empty()) return false;
    bool ok = true;
    if (stream_) {
        ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
        ok = (std::fclose(stream_) == 0) && ok;
        stream_ = nullptr;
        fd_ = -1;
    } else if (fd_ >= 0) {
        ok = ::close(fd_) == 0;
        fd_ = -1;
    }
    if (ok && ::rename(tempPath_.c_str(), targetPath_.c_str()) == 0) {
        tempPath_.clear();
        return true;
    }
    Discard();
    return false;
}

}  // namespace platform
