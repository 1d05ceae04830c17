#include "tiff_document.h"

#include <cstdint>
#include <vector>

#include "status.h"

namespace rendix {

TiffDocument::TiffDocument(std::string path, bool numbered, bool bigTiff, double bigTiffLimit)
    : path_(std::move(path)), numbered_(numbered), bigTiff_(bigTiff), bigTiffLimit_(bigTiffLimit) {
    output_ = platform::AtomicOutputFile::Create(path_);
    if (!output_) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");
    descriptor_ = Descriptor(output_->DetachDescriptor());
    if (descriptor_.Get() < 0) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");
    writer_ = std::make_unique<TiffWriter>(platform::DuplicateDescriptor(descriptor_.Get()), path_, bigTiff_);
}

void TiffDocument::AddPage(const ConvertedPage& page, const WriteSettings& settings) {
    if (!writer_) Fail(RENDIX_ERROR_INTERNAL, "the TIFF file has ended");
    const double rawBytes = static_cast<double>(page.Width()) * page.Height() * 3;
    if (!bigTiff_ && rawBytes_ + rawBytes > bigTiffLimit_) SwitchToBigTiff();
    writer_->AddPage(page, settings, numbered_ ? pages_ : -1);
    rawBytes_ += rawBytes;
    ++pages_;
}

void TiffDocument::SwitchToBigTiff() {
    writer_->Finish();
    writer_.reset();
    auto output = platform::AtomicOutputFile::Create(path_);
    if (!output) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");
    Descriptor descriptor(output->DetachDescriptor());
    if (descriptor.Get() < 0) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");
    auto writer = std::make_unique<TiffWriter>(platform::DuplicateDescriptor(descriptor.Get()), path_, true);
    if (pages_ > 0) writer->CopyPages(platform::DuplicateDescriptor(descriptor_.Get()), path_, pages_);
    output_->Discard();
    output_ = std::move(output);
    descriptor_ = std::move(descriptor);
    writer_ = std::move(writer);
    bigTiff_ = true;
}

void TiffDocument::Finish() {
    if (!writer_) Fail(RENDIX_ERROR_INTERNAL, "the TIFF file has ended");
    if (pages_ == 0) Fail(RENDIX_ERROR_NO_IMAGE, "no page");
    // libtiff writes nothing more once the file is closed: the count goes in
    // after it.
    writer_->Finish();
    writer_.reset();
    if (numbered_) WritePageCount(descriptor_.Get(), pages_);
    descriptor_ = Descriptor();
    const int error = output_->Keep();
    output_.reset();
    if (error != 0) Fail(RENDIX_ERROR_WRITE, "cannot write the output file");
}

namespace {

// The parts of a TIFF file's layout the numbering walks through.
struct TiffShape {
    bool bigEndian = false;
    bool big = false;  // BigTIFF: 64-bit offsets and counts
    int offsetBytes() const { return big ? 8 : 4; }
    int entryCountBytes() const { return big ? 8 : 2; }
    int entryBytes() const { return big ? 20 : 12; }
    // Where an entry's value (or the offset of its values) starts.
    int valueField() const { return big ? 12 : 8; }
};

// The largest directory read: ours hold about twenty entries.
constexpr std::uint64_t kMaxEntries = 4096;
constexpr std::uint16_t kPageNumberTag = 297;
constexpr std::uint16_t kShortType = 3;

std::uint64_t Number(const std::uint8_t* bytes, int size, bool bigEndian) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int at = bigEndian ? i : size - 1 - i;
        value = (value << 8) | bytes[at];
    }
    return value;
}

void ReadBack(int descriptor, std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX) - count || !platform::ReadAt(descriptor, offset, buffer, count))
        Fail(RENDIX_ERROR_WRITE, "cannot read back the TIFF file");
}

}  // namespace

void WritePageCount(int descriptor, int pageCount) {
    std::uint8_t header[16];
    ReadBack(descriptor, 0, header, 8);
    TiffShape shape;
    if (header[0] == 'M' && header[1] == 'M') {
        shape.bigEndian = true;
    } else if (header[0] != 'I' || header[1] != 'I') {
        Fail(RENDIX_ERROR_WRITE, "not a TIFF file");
    }
    const std::uint64_t version = Number(header + 2, 2, shape.bigEndian);
    std::uint64_t next = 0;
    if (version == 42) {
        next = Number(header + 4, 4, shape.bigEndian);
    } else if (version == 43) {
        shape.big = true;
        ReadBack(descriptor, 8, header + 8, 8);
        if (Number(header + 4, 2, shape.bigEndian) != 8 || Number(header + 6, 2, shape.bigEndian) != 0)
            Fail(RENDIX_ERROR_WRITE, "not a TIFF file");
        next = Number(header + 8, 8, shape.bigEndian);
    } else {
        Fail(RENDIX_ERROR_WRITE, "not a TIFF file");
    }

    const auto total = static_cast<std::uint16_t>(pageCount);
    const std::uint8_t totalBytes[2] = {
        static_cast<std::uint8_t>(shape.bigEndian ? total >> 8 : total & 0xFF),
        static_cast<std::uint8_t>(shape.bigEndian ? total & 0xFF : total >> 8)};
    std::vector<std::uint8_t> entries;
    int directories = 0;
    // At most pageCount directories are walked, so a chain that loops ends.
    for (; next != 0; ++directories) {
        if (directories == pageCount) Fail(RENDIX_ERROR_WRITE, "the TIFF file has more pages than were written");
        std::uint8_t countField[8];
        ReadBack(descriptor, next, countField, static_cast<std::size_t>(shape.entryCountBytes()));
        const std::uint64_t count = Number(countField, shape.entryCountBytes(), shape.bigEndian);
        if (count == 0 || count > kMaxEntries) Fail(RENDIX_ERROR_WRITE, "the TIFF file has a broken directory");
        const std::uint64_t first = next + static_cast<std::uint64_t>(shape.entryCountBytes());
        entries.resize(count * static_cast<std::uint64_t>(shape.entryBytes()) + static_cast<std::uint64_t>(shape.offsetBytes()));
        ReadBack(descriptor, first, entries.data(), entries.size());
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = entries.data() + i * static_cast<std::uint64_t>(shape.entryBytes());
            if (Number(entry, 2, shape.bigEndian) != kPageNumberTag) continue;
            // Two shorts sit in the entry itself: the page's index, then the total.
            if (Number(entry + 2, 2, shape.bigEndian) != kShortType || Number(entry + 4, shape.big ? 8 : 4, shape.bigEndian) != 2)
                Fail(RENDIX_ERROR_WRITE, "the TIFF file has a broken page number");
            const std::uint64_t at = first + i * static_cast<std::uint64_t>(shape.entryBytes()) +
                                     static_cast<std::uint64_t>(shape.valueField()) + 2;
            if (!platform::WriteAt(descriptor, at, totalBytes, sizeof totalBytes))
                Fail(RENDIX_ERROR_WRITE, "cannot write the TIFF file");
        }
        next = Number(entries.data() + count * static_cast<std::uint64_t>(shape.entryBytes()), shape.offsetBytes(),
                      shape.bigEndian);
    }
    if (directories != pageCount) Fail(RENDIX_ERROR_WRITE, "the TIFF file has fewer pages than were written");
}

}  // namespace rendix
