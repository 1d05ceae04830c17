// A TIFF file as a whole: the hidden file it is written into, its pages
// written one after another, and the end that puts the page count into every
// page and the file at its path. Pages may come all at once (a run) or one by
// one as their images arrive (appended pages), when their number and size
// are not known while they are written.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/file_io.h"
#include "writers.h"

namespace rendix {

class TiffDocument {
public:
    // Classic TIFF offsets end at 4 GB: pages that could pass this many bytes
    // uncompressed go into a BigTIFF file.
    static constexpr double kBigTiffLimit = 3.5e9;

    // Starts the file beside path; nothing is at path before Finish, and a
    // document destroyed unfinished leaves nothing. numbered marks every
    // page as one page of several. bigTiff starts a BigTIFF file; otherwise
    // the file starts classic and becomes a BigTIFF before a page that would
    // take the pages' uncompressed bytes (width x height x 3 each) past
    // bigTiffLimit.
    TiffDocument(std::string path, bool numbered, bool bigTiff, double bigTiffLimit = kBigTiffLimit);
    TiffDocument(const TiffDocument&) = delete;
    TiffDocument& operator=(const TiffDocument&) = delete;

    // Writes page as the file's next page.
    void AddPage(const ConvertedPage& page, const WriteSettings& settings);
    // Ends the file: writes the page count into every numbered page, then
    // puts the file at its path.
    void Finish();

    int PageCount() const { return pages_; }
    bool IsBigTiff() const { return bigTiff_; }

private:
    // An open descriptor, closed when it goes.
    class Descriptor {
    public:
        explicit Descriptor(int fd = -1) : fd_(fd) {}
        ~Descriptor() { platform::CloseDescriptor(fd_); }
        Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
        Descriptor& operator=(Descriptor&& other) noexcept {
            std::swap(fd_, other.fd_);
            return *this;
        }
        int Get() const { return fd_; }

    private:
        int fd_;
    };

    // Rewrites the pages written so far into a new BigTIFF file, which the
    // next pages go into.
    void SwitchToBigTiff();

    std::string path_;
    bool numbered_;
    bool bigTiff_;
    double bigTiffLimit_;
    double rawBytes_ = 0;
    int pages_ = 0;
    // Declared in the order that closes the writer first and removes the
    // unfinished file last.
    std::unique_ptr<platform::AtomicOutputFile> output_;
    Descriptor descriptor_;  // the output's, to read it back and number its pages
    std::unique_ptr<TiffWriter> writer_;
};

// Writes pageCount as the page total (the second value of PageNumber) into
// every directory of the TIFF file open on descriptor that has a PageNumber,
// in place: classic or BigTIFF, either byte order. Fails with
// RENDIX_ERROR_WRITE unless the file holds exactly pageCount directories
// that can all be read.
void WritePageCount(int descriptor, int pageCount);

}  // namespace rendix
