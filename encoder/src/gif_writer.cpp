/*
 * Writes a palette page as one uninterlaced GIF frame through giflib, with a callback that sends
 * the bytes to the FILE. The steps run in this order: open, fill the colour map, set the aspect
 * byte and version, then the screen and image descriptors. The rows follow top to bottom, and the
 * final close flushes the file.
 */
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "writers.h"

namespace rendix {
namespace {

// Returns the count actually written, so a short write lets giflib report an error.
int WriteToStream(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(count), out));
}

// GIF has no resolution; its pixel aspect ratio keeps unequal horizontal and
// vertical resolutions in proportion.
GifByteType AspectByte(double xDpi, double yDpi) {
    // Resolutions within half a dot give 0, meaning no aspect ratio.
    if (std::fabs(xDpi - yDpi) < 0.5) return 0;
    // Traced with xDpi 200 and yDpi 100: 0.5 × 64 − 15 = 17, then clamped to 1..255.
    const long value = std::lround(yDpi / xDpi * 64.0 - 15.0);
    return static_cast<GifByteType>(value < 1 ? 1 : value > 255 ? 255 : value);
}

struct GifCloser {
    // Closes the file on the paths that fail before the final close.
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

}  // namespace

void WriteGif(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out) {
    if (!page.Indexed()) Fail(RENDIX_ERROR_INTERNAL, "GIF takes palette images");
    // GIF stores each dimension in 16 bits.
    if (page.Width() > 65535 || page.Height() > 65535) Fail(RENDIX_ERROR_OPTIONS, "image too large for GIF");
    const int bits = page.Layout().bits;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(out, WriteToStream, &error));
    if (!gif) Fail(RENDIX_ERROR_MEMORY, "cannot start the GIF file");
    // For 4 bits the map has 16 entries, read from the page palette's first 16 colours.
    const std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(GifMakeMapObject(1 << bits, nullptr),
                                                                           GifFreeMapObject);
    if (!map) Fail(RENDIX_ERROR_MEMORY, "out of memory");
    for (int i = 0; i < (1 << bits); ++i) {
        const Rgb& c = page.Palette()[static_cast<std::size_t>(i)];
        map->Colors[i] = GifColorType{c.r, c.g, c.b};
    }
    gif->AspectByte = AspectByte(settings.xDpi, settings.yDpi);
    // The newer GIF version is asked for only when an aspect byte is written.
    EGifSetGifVersion(gif.get(), gif->AspectByte != 0);
    // Background index 0, no local colour map.
    if (EGifPutScreenDesc(gif.get(), page.Width(), page.Height(), bits, 0, map.get()) == GIF_ERROR ||
        EGifPutImageDesc(gif.get(), 0, 0, page.Width(), page.Height(), false, nullptr) == GIF_ERROR)
        Fail(RENDIX_ERROR_WRITE, "cannot write the GIF file");
    RowBlocks rows(page);
    for (int y = 0; y < page.Height(); ++y) {
        if (EGifPutLine(gif.get(), rows.Row(y), page.Width()) == GIF_ERROR) Fail(RENDIX_ERROR_WRITE, "cannot write the GIF file");
    }
    // The pointer is released first so the deleter does not close the file a second time. ferror
    // catches write failures from the callback.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR || std::ferror(out))
        Fail(RENDIX_ERROR_WRITE, "cannot write the GIF file");
}

}  // namespace rendix
