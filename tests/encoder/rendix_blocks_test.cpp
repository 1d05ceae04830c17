// Pages taller than one block of rows: rows are read, converted and written
// in blocks (and, for multi-page TIFF files, ahead of the writer on another
// thread), so every row must still land in its place, in every format and
// depth, whichever order the input stores its rows in.
#include <gtest/gtest.h>

#include <algorithm>

#include "rendix_support.h"

using namespace rendixtest;
using testimages::Image;

namespace {

// 1500 pixels wide: about 58 rows of 24-bit colour, or 174 of one-byte
// indices, per block, so 400 rows span several blocks either way.
constexpr int kWidth = 1500;
constexpr int kHeight = 400;

enum class Kind { Colour, Grey, FewColours, BlackWhite };

// Every row differs from its neighbours, so a row out of place shows.
Image TallPage(Kind kind, int seed = 0) {
    Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int v = x * 7 + y * 13 + seed * 31;
            switch (kind) {
                case Kind::Colour:
                    image.Set(x, y, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(v));
                    break;
                case Kind::Grey: image.Set(x, y, v & 255, v & 255, v & 255); break;
                case Kind::FewColours: {
                    // 200 colours: stored exactly in a 256-colour palette.
                    const int c = (x / 8 + y + seed * 50) % 200;
                    image.Set(x, y, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(255 - c),
                              static_cast<std::uint8_t>(c * 3));
                    break;
                }
                case Kind::BlackWhite: {
                    const std::uint8_t level = ((x / 3 + y / 2 + seed) % 5) < 2 ? 0 : 255;
                    image.Set(x, y, level, level, level);
                    break;
                }
            }
        }
    return image;
}

struct BlockCase {
    const char* name;
    int format;
    const char* extension;
    int bits;
    int grey;
    int compression;
    Kind kind;
    bool topDown;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class TallPages : public testing::TestWithParam<BlockCase> {};

TEST_P(TallPages, EveryRowLandsInItsPlace) {
    const BlockCase& c = GetParam();
    TempDir dir;
    const Image source = TallPage(c.kind);
    const std::string input = WriteBmp(dir, "page.bmp", source, {c.topDown, 300, 300});
    const std::string output = dir.path + "out." + c.extension;
    ASSERT_EQ(RunJob({output, {input},
                      {{RENDIX_OPTION_FORMAT, c.format},
                       {RENDIX_OPTION_BITS_PER_PIXEL, c.bits},
                       {RENDIX_OPTION_GRAYSCALE, c.grey},
                       {RENDIX_OPTION_COMPRESSION, c.compression}}}),
              RENDIX_OK);
    const Image decoded = Decode(output, c.format);
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    for (int y = 0; y < kHeight; ++y)
        ASSERT_TRUE(std::equal(source.At(0, y), source.At(0, y) + kWidth * 3, decoded.At(0, y))) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TallPages,
    testing::Values(
        // BMP files store rows bottom-up: blocks are taken going up the page.
        BlockCase{"BMP_colour", RENDIX_FORMAT_BMP, "bmp", 24, 0, 0, Kind::Colour, false},
        BlockCase{"BMP_palette", RENDIX_FORMAT_BMP, "bmp", 8, 0, 0, Kind::FewColours, true},
        BlockCase{"PNG_colour", RENDIX_FORMAT_PNG, "png", 24, 0, 0, Kind::Colour, true},
        BlockCase{"PNG_grey", RENDIX_FORMAT_PNG, "png", 8, 1, 0, Kind::Grey, false},
        BlockCase{"GIF_palette", RENDIX_FORMAT_GIF, "gif", 8, 0, 0, Kind::FewColours, false},
        BlockCase{"PCX_colour", RENDIX_FORMAT_PCX, "pcx", 24, 0, 0, Kind::Colour, false},
        // The LZW predictor rewrites the rows it is given.
        BlockCase{"TIFF_LZW_colour", RENDIX_FORMAT_TIFF, "tif", 24, 0, RENDIX_TIFF_LZW, Kind::Colour, false},
        BlockCase{"TIFF_LZW_grey", RENDIX_FORMAT_TIFF, "tif", 8, 1, RENDIX_TIFF_LZW, Kind::Grey, true},
        BlockCase{"TIFF_G4_blackwhite", RENDIX_FORMAT_TIFF, "tif", 1, 0, RENDIX_TIFF_CCITT_G4, Kind::BlackWhite,
                  false}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// Pages of several sizes, each with its own palette, read ahead of the writer:
// each page of the file holds its own pixels, in order.
TEST(MultiPageAhead, PagesKeepTheirOwnSizeAndPaletteInOrder) {
    TempDir dir;
    std::vector<Image> sources;
    std::vector<std::string> inputs;
    // More pages than blocks the reader may be ahead, of different heights.
    for (int i = 0; i < 6; ++i) {
        Image page = TallPage(Kind::FewColours, i);
        if (i % 2 == 1) {
            Image cut(kWidth, kHeight - 100 * (i / 2 + 1));
            std::copy_n(page.rgb.begin(), cut.rgb.size(), cut.rgb.begin());
            page = cut;
        }
        sources.push_back(page);
        inputs.push_back(WriteBmp(dir, "page" + std::to_string(i) + ".bmp", page, {i == 2, 300, 300}));
    }
    const std::string output = dir.path + "all.tif";
    TestJob job{output, inputs,
                {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF},
                 {RENDIX_OPTION_COMPRESSION, RENDIX_TIFF_LZW},
                 {RENDIX_OPTION_BITS_PER_PIXEL, 8}}};
    job.multiPage = true;
    ASSERT_EQ(RunJob(job), RENDIX_OK);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Identify(output, "%[tiff:photometric]", i), "palette");
        const Image decoded = Decode(output, RENDIX_FORMAT_TIFF, i);
        ASSERT_EQ(decoded.height, sources[static_cast<std::size_t>(i)].height);
        EXPECT_TRUE(decoded.rgb == sources[static_cast<std::size_t>(i)].rgb);
    }
}

// A page that fails while later ones are being read ahead fails the job, and
// nothing is left at the output path. The middle page states 600 dpi, so the
// custom size makes it a raster the resampler refuses; the others state 72.
TEST(MultiPageAhead, PageFailingPartWayLeavesNoOutput) {
    TempDir dir;
    const Image small = ColourBlocks();
    const std::vector<std::string> inputs = {WriteBmp(dir, "a.bmp", small, {false, 72, 72}),
                                             WriteBmp(dir, "b.bmp", small, {false, 600, 600}),
                                             WriteBmp(dir, "c.bmp", small, {false, 72, 72})};
    // 3240 points: 3240 pixels a side at 72 dpi, 27000 at 600 dpi (2.2 GB).
    TestJob job{dir.path + "all.tif", inputs,
                {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF},
                 {RENDIX_OPTION_COMPRESSION, RENDIX_TIFF_PACKBITS},
                 {RENDIX_OPTION_WIDTH, 3240},
                 {RENDIX_OPTION_HEIGHT, 3240}}};
    job.multiPage = true;
    EXPECT_EQ(RunJob(job), RENDIX_ERROR_MEMORY);
    EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    // Without the failing page the same job writes its file.
    job.images = {inputs[0], inputs[2]};
    EXPECT_EQ(RunJob(job), RENDIX_OK);
}

}  // namespace
