#include "tiff_document.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "status.h"

namespace rendix {

double PageBytesBound(int width, int height, PixelLayout layout, int compression) {
    const double pixels = static_cast<double>(width) * height;
    const double rows = height;
    const double stored = rows * static_cast<double>(PackedBytes(width, layout.bits));
    double data = stored;
    // Strips hold at least one row (at least eight with JPEG): each may add
    // its entries in the strip tables (8 bytes each in a BigTIFF) and its
    // codec's start and end; fax rows add their line codes and padding.
    double perRow = 32;
    switch (compression) {
        case RENDIX_TIFF_NONE: break;
        // Every LZW code (12 bits at most) stands for one byte or more; the
        // table is cleared at most once every few thousand bytes.
        case RENDIX_TIFF_LZW: data = stored * 1.5 + stored / 256; break;
        // A literal byte costs itself and at most one header byte; a run of
        // two bytes or more costs two.
        case RENDIX_TIFF_PACKBITS: data = stored * 2; break;
        // No fax code spends more than 8 bits on a pixel, but for the run
        // that may start a row.
        case RENDIX_TIFF_CCITT_RLE:
        case RENDIX_TIFF_CCITT_G3:
        case RENDIX_TIFF_CCITT_G4: data = pixels; break;
        case RENDIX_TIFF_JPEG: {
            // Each 8 x 8 block of every component in the padded image: 64
            // coefficients of at most 27 bits (16-bit code, 11-bit value),
            // every byte of them possibly stuffed; colour counted without
            // its subsampling. Each strip is a stream with its own markers.
            const auto padded = [](int side) { return std::ceil(side / 16.0) * 16; };
            const double components = layout.bits == 24 ? 3 : 1;
            data = components * padded(width) * padded(height) / 64 * 432;
            perRow += 4096.0 / 8;
            break;
        }
        default: Fail(RENDIX_ERROR_OPTIONS, "unknown TIFF compression");
    }
    // The directory, a colour map, JPEG tables, the file's header.
    constexpr double kPerPage = 64 * 1024;
    return data + rows * perRow + kPerPage;
}

TiffDocument::TiffDocument(std::string path, bool numbered, double knownBytes, double bigTiffLimit)
    : path_(std::move(path)), numbered_(numbered), bigTiff_(knownBytes > bigTiffLimit), bigTiffLimit_(bigTiffLimit) {
    output_ = platform::AtomicOutputFile::Create(path_);
    if (!output_) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");
    descriptor_ = Descriptor(output_->DetachDescriptor());
    if (descriptor_.Get() < 0) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");
    writer_ = std::make_unique<TiffWriter>(platform::DuplicateDescriptor(descriptor_.Get()), path_, bigTiff_);
}

void TiffDocument::AddPage(const ConvertedPage& page, const WriteSettings& settings) {
    if (!writer_) Fail(RENDIX_ERROR_INTERNAL, "the TIFF file has ended");
    if (!bigTiff_) {
        // libtiff has written every page so far: the file's size is where
        // this one starts.
        const long long written = platform::OpenFileSize(descriptor_.Get());
        if (written < 0) Fail(RENDIX_ERROR_WRITE, "cannot read back the TIFF file");
        const double bound = PageBytesBound(page.Width(), page.Height(), page.Layout(), settings.compression);
        if (static_cast<double>(written) + bound > bigTiffLimit_) SwitchToBigTiff();
    }
    writer_->AddPage(page, settings, numbered_ ? pages_ : -1);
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

    const std::uint16_t total = PageNumberValue(pageCount);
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
