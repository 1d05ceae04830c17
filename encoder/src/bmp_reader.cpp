/*
 * Turns the bytes of a 24-bit BMP file into top-down RGB rows for the encoder. ParseBmpHeader
 * checks the file and info headers against the file's size and yields a BmpLayout.
 * BmpPageSource::Open reads at most kBmpHeaderBytes through a ByteReader, parses them, and keeps
 * the reader and the layout; OpenFile wraps a platform file and keeps it alive as long as the
 * source. ReadRows then fetches each block of rows with one read into a per-thread buffer and
 * converts it with SwapRedAndBlue, which uses an SSSE3 shuffle when the processor has it and a
 * byte loop for the rest.
 */
#include "bmp_reader.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/file_io.h"

namespace rendix {
namespace {

std::uint32_t U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::int32_t S32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// 0.0254 metres per inch: 3780 pixels per metre gives about 96.01 dpi; zero or negative values
// give 0, meaning no resolution stated.
double DpiFromPixelsPerMetre(std::int32_t ppm) { return ppm > 0 ? ppm * 0.0254 : 0.0; }

void SwapRedBluePlain(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels * 3; i += 3) {
        out[i] = in[i + 2];
        out[i + 1] = in[i + 1];
        out[i + 2] = in[i];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Five pixels per byte shuffle: 16 bytes are loaded and stored, of which 15
// hold whole pixels (the 16th is rewritten by the next step). Returns the
// pixels done; the rest are left to the plain loop.
__attribute__((target("ssse3"))) std::size_t SwapRedBlueShuffled(const std::uint8_t* in, std::uint8_t* out,
                                                               std::size_t pixels) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::size_t i = 0;
    // The bound i + 6 <= pixels keeps each 16-byte load and store inside the buffers and leaves at
    // least one pixel for the plain loop, which rewrites the 16th byte. With 11 pixels, steps at 0
    // and 5 do 10 pixels, 10 + 6 > 11 stops, and the plain loop does the last one.
    for (; i + 6 <= pixels; i += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(v, order));
    }
    return i;
}
#endif

}  // namespace

void SwapRedAndBlue(const std::uint8_t* bgr, std::uint8_t* rgb, std::size_t pixels) {
    std::size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
    // A function-local static, so the processor is queried once per process, not on every row.
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) done = SwapRedBlueShuffled(bgr, rgb, pixels);
#endif
    SwapRedBluePlain(bgr + 3 * done, rgb + 3 * done, pixels - done);
}

bool ParseBmpHeader(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize, BmpLayout* layout) {
    // Both the 14-byte file header and a 40-byte info header must be present before any field is
    // read.
    if (!head || headSize < 14 + 40 || fileSize < 14 + 40) return false;
    if (head[0] != 'B' || head[1] != 'M') return false;
    const std::uint32_t dataOffset = U32(head + 10);
    const std::uint32_t infoSize = U32(head + 14);
    // BITMAPINFOHEADER and its later extensions; the old 12-byte core header
    // is never written for 24-bit pages.
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) return false;
    // An extended header must lie wholly in the bytes read and in the file; kBmpHeaderBytes covers
    // the largest, 124 bytes.
    if (headSize < 14 + infoSize || fileSize < 14 + infoSize) return false;
    const std::uint8_t* info = head + 14;
    const std::int32_t width = S32(info + 4);
    const std::int32_t height = S32(info + 8);
    const std::uint32_t planes = U16(info + 12);
    const std::uint32_t bitCount = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    if (planes != 1 || bitCount != 24 || compression != 0) return false;
    if (width <= 0 || width > kMaxBmpSide) return false;
    // A negative height marks a top-down file; the range check also rejects INT_MIN, whose
    // negation below could not be represented.
    if (height == 0 || height < -kMaxBmpSide || height > kMaxBmpSide) return false;
    // Pixels may not start inside the headers.
    if (dataOffset < 14 + infoSize) return false;

    BmpLayout out;
    out.width = width;
    out.height = height < 0 ? -height : height;
    out.topDown = height < 0;
    out.dataOffset = dataOffset;
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and is stored in 16.
    out.stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    // The last row needs only its pixels, not its padding, to be present.
    const std::uint64_t needed = out.dataOffset + out.stride * static_cast<std::uint64_t>(out.height - 1) +
                                 static_cast<std::uint64_t>(width) * 3;
    // Width 5, height 3, offset 54: 54 + 16 * 2 + 15 = 101 bytes, so a 100-byte file is refused.
    // At these size limits the 64-bit sum cannot overflow.
    if (needed > fileSize) return false;
    out.xDpi = DpiFromPixelsPerMetre(S32(info + 24));
    out.yDpi = DpiFromPixelsPerMetre(S32(info + 28));
    *layout = out;
    return true;
}

BmpPageSource::BmpPageSource(ByteReader reader, const BmpLayout& layout)
    : reader_(std::move(reader)), layout_(layout) {
    width_ = layout.width;
    height_ = layout.height;
    xDpi_ = layout.xDpi;
    yDpi_ = layout.yDpi;
}

std::unique_ptr<BmpPageSource> BmpPageSource::Open(ByteReader reader, std::uint64_t size) {
    std::uint8_t head[kBmpHeaderBytes] = {};
    // A file shorter than the largest header is read whole; ParseBmpHeader then decides whether
    // that was enough.
    const std::size_t headSize = size < kBmpHeaderBytes ? static_cast<std::size_t>(size) : kBmpHeaderBytes;
    if (!reader || !reader(0, head, headSize)) return nullptr;
    BmpLayout layout;
    if (!ParseBmpHeader(head, headSize, size, &layout)) return nullptr;
    return std::unique_ptr<BmpPageSource>(new BmpPageSource(std::move(reader), layout));
}

std::unique_ptr<BmpPageSource> BmpPageSource::OpenFile(const std::string& path) {
    std::shared_ptr<platform::RandomAccessFile> file = platform::RandomAccessFile::Open(path);
    if (!file) return nullptr;
    auto source = Open(
        [raw = file.get()](std::uint64_t offset, void* buffer, std::size_t count) {
            return raw->ReadAt(offset, buffer, count);
        },
        file->Size());
    // The reader lambda holds only a raw pointer, so the source takes shared ownership of the file
    // to keep that pointer valid for its own lifetime.
    if (source) source->keepAlive_ = file;
    return source;
}

bool BmpPageSource::ReadRow(int y, std::uint8_t* rgb) const { return ReadRows(y, 1, rgb); }

bool BmpPageSource::ReadRows(int y, int count, std::uint8_t* rgb) const {
    // Any request outside 0..height fails, except an empty block at 0..height, which succeeds
    // without reading. count <= 0 is tested before height_ - count is formed.
    if (y < 0 || count <= 0 || y > height_ - count) return count == 0 && y >= 0 && y <= height_;
    // Rows y .. y + count - 1 are stored next to each other: from the first
    // in a top-down file, from the last in a bottom-up one.
    const int firstStored = layout_.topDown ? y : height_ - y - count;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    const std::size_t stride = static_cast<std::size_t>(layout_.stride);
    // The last stored row needs only its pixels, not its padding, in the file.
    const std::size_t spanBytes = stride * static_cast<std::size_t>(count - 1) + rowBytes;
    // Per thread, so concurrent const calls do not share it, and each thread reuses its buffer
    // instead of allocating per block.
    thread_local std::vector<std::uint8_t> bgr;
    bgr.resize(spanBytes);
    if (!reader_(layout_.dataOffset + layout_.stride * static_cast<std::uint64_t>(firstStored), bgr.data(), spanBytes))
        return false;
    // Bottom-up example: height 10, y 2, count 3 gives firstStored 5; the block holds stored rows
    // 5, 6, 7, which are page rows 4, 3, 2, so output row i comes from block slot count - 1 - i.
    for (int i = 0; i < count; ++i) {
        const int stored = layout_.topDown ? i : count - 1 - i;
        SwapRedAndBlue(bgr.data() + stride * static_cast<std::size_t>(stored), rgb + rowBytes * static_cast<std::size_t>(i),
                 static_cast<std::size_t>(width_));
    }
    return true;
}

}  // namespace rendix
