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

// An upper bound of the bytes a page of width x height pixels stored at
// layout's depth adds to a TIFF file with compression (RendixTiffCompression):
// its rows at the most the compression can make of them, its strips' tables
// and its directory. With RENDIX_TIFF_NONE: the page as stored uncompressed.
double PageBytesBound(int width, int height, PixelLayout layout, int compression);

class TiffDocument {
public:
    // Classic TIFF offsets end at 4 GB: a file that could pass this many
    // bytes is a BigTIFF.
    static constexpr double kBigTiffLimit = 3.5e9;

    // Starts the file beside path; nothing is at path before Finish, and a
    // document destroyed unfinished leaves nothing. numbered marks every
    // page as one page of several. knownBytes is what the pages known before
    // the first is written hold uncompressed (PageBytesBound with
    // RENDIX_TIFF_NONE, summed): past bigTiffLimit the file starts as a
    // BigTIFF. Otherwise it starts classic and becomes a BigTIFF before a
    // page whose bound would take the file's bytes past bigTiffLimit.
    TiffDocument(std::string path, bool numbered, double knownBytes = 0, double bigTiffLimit = kBigTiffLimit);
    TiffDocument(const TiffDocument&) = delete;
    TiffDocument& operator=(const TiffDocument&) = delete;

    // Writes page as the file's next page.
    void AddPage(const ConvertedPage& page, const WriteSettings& settings);
    // Ends the file: writes the page count into every numbered page, then
    // puts the file at its path.
    void Finish();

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
