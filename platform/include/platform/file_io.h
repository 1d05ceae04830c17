// Files as the image library reads and writes them: a read-only file read at
// any offset (safe to share between threads), and an output file that appears
// at its path complete or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

// Closes a descriptor handed out by AtomicOutputFile::DetachDescriptor that
// its new owner could not take.
void CloseDescriptor(int descriptor);

// What a move or a kept output does to a file already at its target.
enum class AtTarget {
    Replace,    // the target is replaced in one step
    KeepExisting,  // the move fails with EEXIST and both names stay as they were
};

// rename that never replaces: renameat2 with RENAME_NOREPLACE, or link then
// unlink where the file system lacks it. 0, or the errno value (EEXIST when
// to is taken).
int RenameNoReplace(const std::string& from, const std::string& to);
// The same for C texts, safe to call in a signal handler.
int RenameNoReplace(const char* from, const char* to);

// Renames from back to to, never replacing: where to was taken meanwhile, to
// the first free "<to>.kept-<n>" (n from 1) instead. The name it went to is
// left in wentTo (capacity bytes; "" when it stayed). 0, or the errno value
// of the last rename. Safe to call in a signal handler.
int PutBackUnderName(const char* from, const char* to, char* wentTo, std::size_t capacity);

// A fresh hidden name beside path, in its folder: "." + its name (the first
// 200 characters) + "." + 8 random letters and digits + "." + suffix. A
// partial copy that AtomicOutputFile writes under a name has the suffix "tmp".
std::string HiddenNameBeside(const std::string& path, const char* suffix);
// True when entry (a name in a folder) is a HiddenNameBeside of name with suffix.
bool IsHiddenNameOf(const std::string& entry, const std::string& name, const char* suffix);

// Writes all size bytes of data to descriptor, resuming after interruptions
// and short writes. 0, or the errno value of the write that failed (EIO when
// a write took nothing).
int WriteAll(int descriptor, const void* data, std::size_t size);

// A second descriptor of the same open file, closed on exec; the caller
// closes it (CloseDescriptor). -1 when none can be made. Both share one file
// position.
int DuplicateDescriptor(int descriptor);
// Moves descriptor's file position to the start; false when it cannot.
bool SeekToStart(int descriptor);
// The size in bytes of the file open on descriptor; -1 when it cannot be read.
long long OpenFileSize(int descriptor);

// Reads exactly count bytes at offset of descriptor, or writes them there,
// without moving its file position, resuming after interruptions and short
// transfers. False on an error or when the file ends before count bytes.
bool ReadAt(int descriptor, std::uint64_t offset, void* buffer, std::size_t count);
bool WriteAt(int descriptor, std::uint64_t offset, const void* data, std::size_t count);

class RandomAccessFile {
public:
    // Opens an existing regular file for reading; null when it cannot.
    static std::unique_ptr<RandomAccessFile> Open(const std::string& path);
    ~RandomAccessFile();
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    // Size of the file when it was opened.
    std::uint64_t Size() const { return size_; }

    // Reads exactly count bytes at offset. False on an error or when the file
    // ends first (it may have shrunk since it was opened). Thread-safe.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    RandomAccessFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;
};

// Writes into a temporary file in the target's folder (unnamed where the file
// system allows, else hidden); Keep puts it over the target in one step.
// Discarded, or destroyed without a successful Keep, it removes the temporary file, so an
// existing file at the target path is never truncated or replaced by a partial
// one, and a process killed while writing leaves no partial file (where the
// file system has unnamed files).
class AtomicOutputFile {
public:
    // Creates the temporary file (permissions as for a new file under the
    // process umask). Null when the folder cannot take it.
    static std::unique_ptr<AtomicOutputFile> Create(const std::string& targetPath);
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // Buffered stream over the temporary file (binary, read and write). Use
    // either the stream or the descriptor for one file, not both.
    std::FILE* Stream();
    int Descriptor() const { return fd_; }
    // The hidden temporary file's path, "" while the file is unnamed.
    const std::string& TempPath() const { return tempPath_; }
    // Hands a descriptor to a caller that closes it itself (a library that
    // owns its file, and has finished with it before Keep); Keep still puts
    // the file in place.
    int DetachDescriptor();

    // Flushes the file, makes its data durable (fsync), closes it and renames
    // it to the target path. Returns 0, or the errno of the first step that
    // failed (EEXIST when existing is KeepExisting and the target is taken);
    // the temporary file is then removed and the target left as it was.
    [[nodiscard]] int Keep(AtTarget existing = AtTarget::Replace);
    // Closes and removes the temporary file; the target is left as it was.
    void Discard();

private:
    AtomicOutputFile(int fd, std::string tempPath, std::string targetPath)
        : fd_(fd), tempPath_(std::move(tempPath)), targetPath_(std::move(targetPath)) {}
    void CloseFile();

    int fd_;
    std::FILE* stream_ = nullptr;
    std::string tempPath_;  // "" while the file is unnamed
    std::string targetPath_;
};

}  // namespace platform
