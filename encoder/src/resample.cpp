/*
 * Checks the requested size and both raster sizes, reads the whole source into memory, resizes it
 * with stb_image_resize and wraps the result in a MemoryPageSource. An allocation failure surfaces
 * as a memory error instead of std::bad_alloc.
 */
#include "resample.h"

#include <stb_image_resize.h>

#include <new>
#include <vector>

#include "status.h"

namespace rendix {

std::unique_ptr<PageSource> Resample(const PageSource& source, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxCustomSide || height > kMaxCustomSide)
        Fail(RENDIX_ERROR_OPTIONS, "custom size out of range");
    // The resampler addresses both rasters with int offsets: a raster past
    // 2^31 bytes is refused instead of overrunning its buffer.
    const auto rasterBytes = [](int w, int h) { return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 3; };
    if (rasterBytes(width, height) > kMaxResampleBytes || rasterBytes(source.Width(), source.Height()) > kMaxResampleBytes)
        Fail(RENDIX_ERROR_MEMORY, "image too large to resample");
    try {
        const std::vector<std::uint8_t> input = ReadAllRows(source);
        std::vector<std::uint8_t> output(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        // Each axis picks its own filter: box when it shrinks, Catmull-Rom when it grows or stays;
        // e.g. 2000 to 1000 wide and 1000 to 1500 tall uses box across and Catmull-Rom down.
        const auto filterFor = [](int from, int to) {
            return to < from ? STBIR_FILTER_BOX : STBIR_FILTER_CATMULLROM;
        };
        const int ok = stbir_resize(input.data(), source.Width(), source.Height(), 0, output.data(), width, height, 0,
                                    STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                    STBIR_EDGE_CLAMP, filterFor(source.Width(), width),
                                    filterFor(source.Height(), height), STBIR_COLORSPACE_LINEAR, nullptr);
        if (!ok) Fail(RENDIX_ERROR_MEMORY, "cannot resample this image");
        // Resolution scales with the size; e.g. 300 dpi at 2400 pixels resampled to 1200 gives
        // 150, and a source with no resolution stays 0.
        const double xDpi = source.XDpi() * width / source.Width();
        const double yDpi = source.YDpi() * height / source.Height();
        return std::make_unique<MemoryPageSource>(width, height, xDpi, yDpi, std::move(output));
    } catch (const std::bad_alloc&) {
        Fail(RENDIX_ERROR_MEMORY, "out of memory");
    }
}

}  // namespace rendix
