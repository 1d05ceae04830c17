// The format and depth tables behind the binding, naming, the command line and
// the desktop pages.
#include "engine/conversion/formats.h"

#include <gtest/gtest.h>

namespace {

// Names match in any case but exactly: "JPEG", an empty name and "png " with a trailing space all
// fall back to TIFF, code 7 with extension "tif".
TEST(FormatOfCommandLineName, MatchesEveryNameInAnyCaseAndFallsBackToTiff) {
    struct Case { const char* name; int imageFormat; const char* extension; };
    const Case cases[] = {
        {"BMP", 1, "bmp"}, {"emf", 2, "emf"}, {"Wmf", 3, "wmf"}, {"jPg", 4, "jpg"},
        {"png", 5, "png"}, {"GIF", 6, "gif"}, {"pcx", 8, "pcx"},
        {"TIF", 7, "tif"}, {"tiff", 7, "tif"}, {"JPEG", 7, "tif"}, {"", 7, "tif"}, {"png ", 7, "tif"},
    };
    for (const Case& c : cases) {
        const engine::OutputFormat& format = engine::FormatOfCommandLineName(c.name);
        EXPECT_EQ(format.code, c.imageFormat) << c.name;
        EXPECT_STREQ(format.extension, c.extension) << c.name;
    }
}

// JPEG keeps only 24 and code 7 and moves every other depth to 24. GIF turns 24 into 8 and keeps
// lower depths. PNG, TIFF and BMP keep the requested code.
TEST(ColorDepthForFormat, JpegAndGifTakeTheNearestDepthTheyStore) {
    struct Case { int format; int code; int stored; };
    const Case cases[] = {
        {RENDIX_FORMAT_JPEG, 24, 24}, {RENDIX_FORMAT_JPEG, 7, 7},  {RENDIX_FORMAT_JPEG, 8, 24},
        {RENDIX_FORMAT_JPEG, 4, 24},  {RENDIX_FORMAT_JPEG, 3, 24}, {RENDIX_FORMAT_JPEG, 1, 24},
        {RENDIX_FORMAT_GIF, 24, 8},   {RENDIX_FORMAT_GIF, 8, 8},   {RENDIX_FORMAT_GIF, 7, 7},
        {RENDIX_FORMAT_GIF, 4, 4},    {RENDIX_FORMAT_GIF, 3, 3},   {RENDIX_FORMAT_GIF, 1, 1},
        {RENDIX_FORMAT_PNG, 1, 1},    {RENDIX_FORMAT_TIFF, 3, 3},  {RENDIX_FORMAT_BMP, 24, 24},
    };
    for (const Case& c : cases) {
        // commandLineCode is the -b value stored back after the format's correction.
        const engine::ColorDepth& depth = engine::ColorDepthForFormat(engine::ColorDepthFromCode(c.code), c.format);
        EXPECT_EQ(depth.commandLineCode, c.stored) << "format " << c.format << " -b " << c.code;
    }
}

}  // namespace
