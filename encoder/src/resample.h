// Resampling a page to a custom size.
#pragma once

#include <memory>

#include "page_source.h"

namespace rendix {

// Largest custom width or height a job accepts.
inline constexpr int kMaxCustomSide = 30000;

// The page resampled to width x height pixels: area averaging along an axis
// that shrinks, Catmull-Rom interpolation along one that grows. The
// resolution is scaled with the size, so the page keeps its printed size.
std::unique_ptr<PageSource> Resample(const PageSource& source, int width, int height);

}  // namespace rendix
