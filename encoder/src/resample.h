// Resampling a page to a custom size.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "page_source.h"
#include "rendix/rendix.h"

namespace rendix {

// Largest custom width or height a job accepts.
inline constexpr int kMaxCustomSide = RENDIX_MAX_SIDE;
// Largest raster (width x height x 3 bytes), before or after, that is resampled.
inline constexpr std::uint64_t kMaxResampleBytes = 0x7FFFFFFF;

// Pixels of a custom side given in points (1/72 inch) at dpi dots per inch.
inline double CustomPixels(int points, double dpi) { return std::round(points * dpi / 72.0); }

// The page resampled to width x height pixels: area averaging along an axis
// that shrinks, Catmull-Rom interpolation along one that grows. The result
// reports the source's resolution scaled with the size (the same printed
// size). A job does not write that one: it writes the resolution it was given
// (or the image's own), and picks width and height so that the page has the
// custom printed size at that resolution.
std::unique_ptr<PageSource> Resample(const PageSource& source, int width, int height);

}  // namespace rendix
