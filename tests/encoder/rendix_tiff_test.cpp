// TIFF compressions with the depths each can hold, and multi-page files.
#include <gtest/gtest.h>

#include "rendix_support.h"

using namespace rendixtest;
using testimages::Image;

namespace {

// code is the compression option and requestedBits the depth option. storedBitsPerSample and
// photometric are what tiffinfo must report back. lossless allows an exact pixel comparison.
struct CompressionCase {
    int code;
    const char* scheme;     // tiffinfo's name
    int requestedBits;
    int storedBitsPerSample;
    const char* photometric;
    bool lossless;
};

// gtest prints the case as scheme and bits in failure messages instead of raw bytes.
void PrintTo(const CompressionCase& c, std::ostream* os) { *os << c.scheme << " " << c.requestedBits; }

class TiffCompression : public testing::TestWithParam<CompressionCase> {};

// Every case passes quality 90 alongside its compression and depth.
TEST_P(TiffCompression, StoresTheDepthTheCompressionHolds) {
    const CompressionCase& c = GetParam();
    TempDir dir;
    const Image source = ColourBlocks();
    const std::string input = WriteBmp(dir, "page.bmp", source);
    const std::string output = dir.path + "out.tif";
    ASSERT_EQ(RunJob({output, {input},
                      {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF},
                       {RENDIX_OPTION_COMPRESSION, c.code},
                       {RENDIX_OPTION_BITS_PER_PIXEL, c.requestedBits},
                       {RENDIX_OPTION_QUALITY, 90}}}),
              RENDIX_OK);
    const auto info = RunCommand("tiffinfo -D '" + output + "'");
    ASSERT_EQ(info.exitCode, 0);
    // The scheme text must follow "Compression Scheme: " exactly as tiffinfo names it.
    EXPECT_NE(info.output.find(std::string("Compression Scheme: ") + c.scheme), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Bits/Sample: " + std::to_string(c.storedBitsPerSample)), std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find(c.photometric), std::string::npos) << info.output;
    // One image alone is not marked as a page of several.
    EXPECT_EQ(info.output.find("Page Number"), std::string::npos) << info.output;
    EXPECT_EQ(info.output.find("Subfile Type"), std::string::npos) << info.output;
    // tiffinfo -D decodes every strip: it reports any strip it cannot read.
    EXPECT_EQ(info.output.find("Error"), std::string::npos) << info.output;
    const Image decoded = Decode(output, RENDIX_FORMAT_TIFF);
    ASSERT_EQ(decoded.rgb.size(), source.rgb.size());
    // Only lossless cases at 24 bits are compared byte for byte; reduced depths change the stored
    // pixels.
    if (c.lossless && c.requestedBits == 24) {
        EXPECT_EQ(decoded.rgb, source.rgb);
    }
    // The black block stays black and the white one white in every case.
    EXPECT_LT(decoded.At(6, 0)[0], 40);
    EXPECT_GT(decoded.At(0, 0)[0], 215);
}

// Test names are built as "code<N>_bits<M>". Each code and bits pair appears once in the list, so
// every name is unique.
INSTANTIATE_TEST_SUITE_P(
    Compressions, TiffCompression,
    testing::Values(CompressionCase{RENDIX_TIFF_NONE, "None", 24, 8, "RGB color", true},
                    CompressionCase{RENDIX_TIFF_LZW, "LZW", 24, 8, "RGB color", true},
                    CompressionCase{RENDIX_TIFF_PACKBITS, "PackBits", 24, 8, "RGB color", true},
                    CompressionCase{RENDIX_TIFF_PACKBITS, "PackBits", 4, 4, "palette color", true},
                    // CCITT compressions hold black and white only.
                    CompressionCase{RENDIX_TIFF_CCITT_RLE, "CCITT RLE", 24, 1, "min-is-white", false},
                    CompressionCase{RENDIX_TIFF_CCITT_G3, "CCITT Group 3", 8, 1, "min-is-white", false},
                    CompressionCase{RENDIX_TIFF_CCITT_G4, "CCITT Group 4", 1, 1, "min-is-white", false},
                    // JPEG holds 8-bit grey or 24-bit colour only.
                    CompressionCase{RENDIX_TIFF_JPEG, "JPEG", 24, 8, "YCbCr", false},
                    CompressionCase{RENDIX_TIFF_JPEG, "JPEG", 4, 8, "YCbCr", false},
                    CompressionCase{RENDIX_TIFF_JPEG, "JPEG", 1, 8, "min-is-black", false}),
    [](const testing::TestParamInfo<CompressionCase>& info) {
        return "code" + std::to_string(info.param.code) + "_bits" + std::to_string(info.param.requestedBits);
    });

// Both files encode the same page. Quality 10 must give less than half the bytes of quality 95.
TEST(TiffQuality, QualitySetsTheJpegCompressionStrength) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", testimages::MakePrintedPage(300, 400));
    std::uintmax_t sizes[2];
    int i = 0;
    for (int quality : {10, 95}) {
        const std::string output = dir.path + "q" + std::to_string(quality) + ".tif";
        ASSERT_EQ(RunJob({output, {input},
                          {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF},
                           {RENDIX_OPTION_COMPRESSION, RENDIX_TIFF_JPEG},
                           {RENDIX_OPTION_QUALITY, quality}}}),
                  RENDIX_OK);
        sizes[i++] = std::filesystem::file_size(output);
    }
    EXPECT_LT(sizes[0] * 2, sizes[1]);
}

// The pages are 20 x 15, 30 x 16 and 40 x 17 in red, green and blue. Only page 1 sets the first
// layout flag, so the inputs also differ in BMP layout.
TEST(MultiPage, EveryImageBecomesOnePageInOrder) {
    TempDir dir;
    const std::uint8_t colours[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    std::vector<std::string> pages;
    for (int i = 0; i < 3; ++i) {
        Image page(20 + i * 10, 15 + i, colours[i][0], colours[i][1], colours[i][2]);
        pages.push_back(WriteBmp(dir, "page" + std::to_string(i) + ".bmp", page, {i == 1, 200, 200}));
    }
    const std::string output = dir.path + "all.tif";
    TestJob job{output, pages, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF}, {RENDIX_OPTION_COMPRESSION, RENDIX_TIFF_LZW}}};
    job.multiPage = true;
    ASSERT_EQ(RunJob(job), RENDIX_OK);
    const auto info = RunCommand("tiffinfo '" + output + "'");
    ASSERT_EQ(info.exitCode, 0);
    EXPECT_NE(info.output.find("TIFF Directory at offset"), std::string::npos);
    // identify prints one line per frame, so three lines mean three pages.
    EXPECT_EQ(RunCommand("identify '" + output + "' | wc -l").output, "3\n");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Page i must keep its own size, 20 + 10i by 15 + i.
        EXPECT_EQ(Identify(output, "%w %h %[tiff:page-number]", i) ,
                  std::to_string(20 + i * 10) + " " + std::to_string(15 + i) + " ");
        const Image decoded = Decode(output, RENDIX_FORMAT_TIFF, i);
        ASSERT_FALSE(decoded.rgb.empty());
        // (3,3) lies inside every page, and each page is one flat colour, so LZW must return it
        // exactly.
        EXPECT_EQ(decoded.At(3, 3)[0], colours[i][0]);
        EXPECT_EQ(decoded.At(3, 3)[1], colours[i][1]);
        EXPECT_EQ(decoded.At(3, 3)[2], colours[i][2]);
    }
    // tiffinfo prints page numbers as "n-m", so this finds the third page, numbered from zero, out
    // of three.
    EXPECT_NE(info.output.find("Page Number: 2-3"), std::string::npos) << info.output;
}

// PNG holds one page, so the multi-page switch is refused. A TIFF given two images without the
// switch is refused as well. Neither job may leave a file.
TEST(MultiPage, OnePageFormatsRefuseSeveralImages) {
    TempDir dir;
    const std::string page = WriteBmp(dir, "page.bmp", ColourBlocks());
    TestJob png{dir.path + "out.png", {page, page}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG}}};
    png.multiPage = true;
    EXPECT_EQ(RunJob(png), RENDIX_ERROR_OPTIONS);
    TestJob tiffWithoutSwitch{dir.path + "out.tif", {page, page}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF}}};
    EXPECT_EQ(RunJob(tiffWithoutSwitch), RENDIX_ERROR_OPTIONS);
    EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"page.bmp"});
}

}  // namespace
