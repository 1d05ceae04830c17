// What an image file holds, read by independent means: ImageMagick and
// libtiff's tools for size and resolution, the formats' own headers for the
// stored depth.
#pragma once

#include <string>

namespace e2e {

// "WIDTHxHEIGHT DPI BITS[ grey]": the pixel size, the horizontal resolution in
// dots per inch (0 when the format stores none), the bits stored per pixel and
// " grey" for grey-level images of more than one bit. "" when unreadable.
std::string DescribeImage(const std::string& path);

}  // namespace e2e
