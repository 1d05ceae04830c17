/*
 * Builds the pixel form an output file stores from a PageSource. Create picks an RGB pass-through,
 * a grey page that dithers rows as they are asked for, or a palette page that maps or quantises
 * the whole page once, in its constructor. Writers pull rows through RowBlocks, which loads blocks
 * of RowsPerBlock rows top-down or bottom-up, asking the page to hand rows over before copying
 * them with Rows. PackIndices then packs the one-byte indices into 1-, 4- or 8-bit samples. Read
 * and resource failures go through Fail with an input or memory status.
 */
#include "converted_page.h"

#include <libimagequant.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <unordered_map>

#include "status.h"

namespace rendix {
namespace {

// 8x8 Bayer matrix, thresholds 0..63.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// Evenly spaced greys from 0 to 255: 4 bits give 0, 17, 34 ... 255; 1 bit gives black and white.
std::vector<Rgb> GreyRamp(int bits) {
    const int levels = 1 << bits;
    std::vector<Rgb> ramp(levels);
    for (int i = 0; i < levels; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 255 / (levels - 1));
        ramp[i] = {v, v, v};
    }
    return ramp;
}

class RgbPage : public ConvertedPage {
public:
    explicit RgbPage(const PageSource& source) : source_(source) {
        width_ = source.Width();
        height_ = source.Height();
    }
    void Row(int y, std::uint8_t* out) const override { Rows(y, 1, out); }
    void Rows(int y, int count, std::uint8_t* out) const override {
        // out must hold count * width * 3 bytes; a failed read becomes an input failure.
        if (!source_.ReadRows(y, count, out)) Fail(RENDIX_ERROR_INPUT, "image pixels cannot be read");
    }

private:
    const PageSource& source_;
};

class GreyPage : public ConvertedPage {
public:
    GreyPage(const PageSource& source, int bits) : source_(source) {
        width_ = source.Width();
        height_ = source.Height();
        layout_ = {bits, true};
        palette_ = GreyRamp(bits);
    }
    void Row(int y, std::uint8_t* out) const override { Rows(y, 1, out); }
    void Rows(int y, int count, std::uint8_t* out) const override {
        // The colour rows are read a block of their own size at a time (three
        // times as many bytes as the grey rows), so they stay in the cache.
        thread_local std::vector<std::uint8_t> rgb;
        const std::size_t width = static_cast<std::size_t>(width_);
        const int perRead = RowsPerBlock(width * 3);
        for (int done = 0; done < count;) {
            const int n = std::min(perRead, count - done);
            rgb.resize(width * 3 * static_cast<std::size_t>(n));
            if (!source_.ReadRows(y + done, n, rgb.data())) Fail(RENDIX_ERROR_INPUT, "image pixels cannot be read");
            // done advances with i, so it is always the current row's offset from y, both in out
            // and in the row number used for dithering.
            for (int i = 0; i < n; ++i, ++done)
                GreyRow(rgb.data() + width * 3 * static_cast<std::size_t>(i), y + done,
                        out + width * static_cast<std::size_t>(done));
        }
    }

private:
    void GreyRow(const std::uint8_t* rgb, int y, std::uint8_t* out) const {
        const std::uint8_t* p = rgb;
        if (layout_.bits == 8) {
            // Eight-bit grey is the luma itself, because the ramp's index equals its grey level.
            for (int x = 0; x < width_; ++x, p += 3) out[x] = Luma(p[0], p[1], p[2]);
            return;
        }
        // The scaled luma splits into a whole level and a remainder out of 255; the pixel steps up
        // one level when rest/255 exceeds (b + 0.5)/64 for its Bayer cell b. With 1 bit, luma 128
        // gives rest 128, and 128 * 128 = 16384 beats (2b + 1) * 255 for b <= 31, so half the
        // cells turn white.
        const unsigned steps = (1u << layout_.bits) - 1;
        const std::uint8_t* bayer = kBayer[y & 7];
        for (int x = 0; x < width_; ++x, p += 3) {
            const unsigned v = Luma(p[0], p[1], p[2]) * steps;
            // level reaches steps only when rest is 0, so the result never exceeds the palette's
            // last index; luma 0 and 255 are never changed by the screen.
            const unsigned level = v / 255;
            const unsigned rest = v - level * 255;
            out[x] = static_cast<std::uint8_t>(level + (rest * 128 > (2u * bayer[x & 7] + 1) * 255u ? 1 : 0));
        }
    }

    const PageSource& source_;
};

// Palette pages keep one index byte per pixel for the whole page (a third of
// the RGB page's size), filled before the first row is asked for.
class PalettePage : public ConvertedPage {
public:
    PalettePage(const PageSource& source, int bits) {
        width_ = source.Width();
        height_ = source.Height();
        layout_ = {bits, false};
        palette_.assign(std::size_t{1} << bits, Rgb{});
        indices_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
        // When the page has more distinct colours than 2^bits, quantisation rebuilds the palette
        // and every index.
        if (!MapExactColours(source)) Quantise(source);
    }
    void Row(int y, std::uint8_t* out) const override { Rows(y, 1, out); }
    void Rows(int y, int count, std::uint8_t* out) const override {
        // Indices are kept in page order, so count rows from y are one contiguous copy.
        std::memcpy(out, indices_.data() + static_cast<std::size_t>(y) * width_,
                    static_cast<std::size_t>(width_) * static_cast<std::size_t>(count));
    }

private:
    // A page with no more colours than the palette holds (most printed pages)
    // is stored exactly, without quantising or dithering.
    bool MapExactColours(const PageSource& source) {
        const std::size_t limit = palette_.size();
        std::unordered_map<std::uint32_t, std::uint8_t> index;
        index.reserve(limit * 2);
        const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
        const int perBlock = RowsPerBlock(rowBytes);
        std::vector<std::uint8_t> rgb(rowBytes * static_cast<std::size_t>(std::min(perBlock, height_)));
        // 0xFFFFFFFF is no 24-bit key, so the first pixel is always looked up; runs of one colour
        // then skip the hash lookup.
        std::uint32_t lastKey = 0xFFFFFFFF;
        std::uint8_t lastIndex = 0;
        for (int y = 0; y < height_; y += perBlock) {
            const int count = std::min(perBlock, height_ - y);
            if (!source.ReadRows(y, count, rgb.data())) Fail(RENDIX_ERROR_INPUT, "image pixels cannot be read");
            // Rows are packed in the block as the indices are in the page.
            std::uint8_t* out = indices_.data() + static_cast<std::size_t>(y) * width_;
            const std::uint8_t* p = rgb.data();
            for (std::size_t x = 0; x < static_cast<std::size_t>(width_) * count; ++x, p += 3) {
                const std::uint32_t key = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
                if (key != lastKey) {
                    auto it = index.find(key);
                    if (it == index.end()) {
                        // One colour too many ends the attempt; palette_ and indices_ are then
                        // partly written and left for Quantise to overwrite.
                        if (index.size() == limit) return false;
                        // Indices follow order of first appearance; index.size() is below limit
                        // here, so it fits in a byte even with 256 colours.
                        const auto next = static_cast<std::uint8_t>(index.size());
                        palette_[next] = {p[0], p[1], p[2]};
                        it = index.emplace(key, next).first;
                    }
                    lastKey = key;
                    lastIndex = it->second;
                }
                out[x] = lastIndex;
            }
        }
        return true;
    }

    struct RowContext {
        const PageSource* source;
        // Atomic so the flag stays consistent if the callback runs on more than one thread.
        std::atomic<bool> failed{false};
    };

    // Rows arrive one at a time as RGBA with full alpha. A failed read cannot throw through the C
    // library, so the row is given as black, the flag is set, and Quantise fails once the library
    // returns.
    static void ReadRgbaRow(liq_color rowOut[], int row, int width, void* user) {
        auto* context = static_cast<RowContext*>(user);
        thread_local std::vector<std::uint8_t> rgb;
        rgb.resize(static_cast<std::size_t>(width) * 3);
        if (!context->source->ReadRow(row, rgb.data())) {
            context->failed = true;
            std::memset(rgb.data(), 0, rgb.size());
        }
        for (int x = 0; x < width; ++x)
            rowOut[x] = liq_color{rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], 255};
    }

    void Quantise(const PageSource& source) {
        // Cleared so slots the result leaves unused are black, and nothing from a failed exact
        // mapping remains.
        std::fill(palette_.begin(), palette_.end(), Rgb{});
        RowContext context;
        context.source = &source;
        // Releases the library objects in reverse order of creation on every exit, including the
        // Fails below.
        struct Liq {
            liq_attr* attr = nullptr;
            liq_image* image = nullptr;
            liq_result* result = nullptr;
            ~Liq() {
                if (result) liq_result_destroy(result);
                if (image) liq_image_destroy(image);
                if (attr) liq_attr_destroy(attr);
            }
        } liq;
        liq.attr = liq_attr_create();
        if (!liq.attr) Fail(RENDIX_ERROR_MEMORY, "out of memory");
        liq_set_max_colors(liq.attr, static_cast<int>(palette_.size()));
        liq_set_speed(liq.attr, 8);
        liq.image = liq_image_create_custom(liq.attr, ReadRgbaRow, &context, width_, height_, 0);
        if (!liq.image) Fail(RENDIX_ERROR_MEMORY, "cannot quantise this image");
        // A printed page's paper and text keep their exact white and black,
        // whatever colours a picture on it asks for.
        if (liq_image_add_fixed_color(liq.image, liq_color{255, 255, 255, 255}) != LIQ_OK ||
            liq_image_add_fixed_color(liq.image, liq_color{0, 0, 0, 255}) != LIQ_OK)
            Fail(RENDIX_ERROR_MEMORY, "cannot quantise this image");
        if (liq_image_quantize(liq.image, liq.attr, &liq.result) != LIQ_OK)
            Fail(RENDIX_ERROR_MEMORY, "cannot quantise this image");
        liq_set_dithering_level(liq.result, 1.0f);
        // Writes one index per pixel straight into indices_, width * height bytes, dithered at the
        // level set just above.
        if (liq_write_remapped_image(liq.result, liq.image, indices_.data(), indices_.size()) != LIQ_OK)
            Fail(RENDIX_ERROR_MEMORY, "cannot quantise this image");
        // Checked only after remapping, since the callback itself had to return normally.
        if (context.failed) Fail(RENDIX_ERROR_INPUT, "image pixels cannot be read");
        const liq_palette* palette = liq_get_palette(liq.result);
        // The result may hold fewer colours than asked for, so the loop stops at the smaller size.
        for (unsigned i = 0; i < palette->count && i < palette_.size(); ++i)
            palette_[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    }

    std::vector<std::uint8_t> indices_;
};

}  // namespace

// 24-bit colour gives RGB; any grey layout gives GreyPage, 24 bits becoming 8-bit grey; 1-bit
// colour also gives GreyPage, so black and white is always dithered grey; 4- or 8-bit colour gives
// PalettePage. Only bad_alloc becomes a memory failure here; input failures from building a
// palette page pass through unchanged.
std::unique_ptr<ConvertedPage> ConvertedPage::Create(const PageSource& source, PixelLayout layout) {
    try {
        if (layout.bits == 24 && !layout.grey) return std::make_unique<RgbPage>(source);
        if (layout.grey) return std::make_unique<GreyPage>(source, layout.bits == 24 ? 8 : layout.bits);
        if (layout.bits == 1) return std::make_unique<GreyPage>(source, 1);
        if (layout.bits == 4 || layout.bits == 8) return std::make_unique<PalettePage>(source, layout.bits);
    } catch (const std::bad_alloc&) {
        Fail(RENDIX_ERROR_MEMORY, "out of memory");
    }
    Fail(RENDIX_ERROR_OPTIONS, "unsupported bits per pixel");
}

// One Row call per row, each writing RowBytes() further into out.
void ConvertedPage::Rows(int y, int count, std::uint8_t* out) const {
    for (int i = 0; i < count; ++i) Row(y + i, out + RowBytes() * static_cast<std::size_t>(i));
}

// Nothing to hand over, so RowBlocks copies through Rows.
bool ConvertedPage::HandOverRows(int, int, std::vector<std::uint8_t>&) const { return false; }

RowBlocks::RowBlocks(const ConvertedPage& page) : page_(page), perBlock_(RowsPerBlock(page.RowBytes())) {}

std::uint8_t* RowBlocks::Row(int y) {
    if (y < first_ || y >= first_ + count_) {
        // Going up the page (bottom-up formats), the block ends at row y.
        const bool upwards = count_ > 0 ? y < first_ : y == page_.Height() - 1;
        first_ = upwards ? std::max(0, y - perBlock_ + 1) : y;
        count_ = std::min(perBlock_, page_.Height() - first_);
        // A page may swap its own rows into block_; otherwise block_ is resized and filled by
        // Rows.
        if (!page_.HandOverRows(first_, count_, block_)) {
            block_.resize(page_.RowBytes() * static_cast<std::size_t>(count_));
            page_.Rows(first_, count_, block_.data());
        }
    }
    // Points into block_, so it stays valid only until a request outside the block reloads it.
    return block_.data() + page_.RowBytes() * static_cast<std::size_t>(y - first_);
}

void PackIndices(const std::uint8_t* indices, int width, int bits, std::uint8_t* out) {
    if (bits == 8) {
        std::memcpy(out, indices, static_cast<std::size_t>(width));
        return;
    }
    // Samples are not masked, so each index must already be below 2^bits. Width 3 at 4 bits:
    // PackedBytes gives 2 bytes, idx0 << 4 | idx1 and idx2 << 4 with zero low bits.
    const int perByte = 8 / bits;
    const std::size_t bytes = PackedBytes(width, bits);
    for (std::size_t i = 0; i < bytes; ++i) {
        unsigned value = 0;
        for (int k = 0; k < perByte; ++k) {
            const std::size_t x = i * perByte + k;
            const unsigned sample = x < static_cast<std::size_t>(width) ? indices[x] : 0;
            value = (value << bits) | sample;
        }
        out[i] = static_cast<std::uint8_t>(value);
    }
}

}  // namespace rendix
