// Every format at every colour choice: the output opens in an independent
// reader, stores the depth the format can hold, and decodes to the right
// pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rendix_support.h"

using namespace rendixtest;
using testimages::Image;

namespace {

// One colour request as the job options receive it; 1 bit carries no grey flag, because
// ExpectedStorage treats it as grey anyway.
struct Colours {
    const char* name;
    int bits;
    int grey;
};
constexpr Colours kColours[] = {
    {"24bit", 24, 0}, {"256colours", 8, 0}, {"256greys", 8, 1},
    {"16colours", 4, 0}, {"16greys", 4, 1}, {"blackwhite", 1, 0},
};

struct Format {
    const char* name;
    int code;
    const char* extension;
};
// Eight formats; with the six colour requests above this gives the 48 cases built by AllCases.
constexpr Format kFormats[] = {
    {"BMP", RENDIX_FORMAT_BMP, "bmp"}, {"EMF", RENDIX_FORMAT_EMF, "emf"}, {"WMF", RENDIX_FORMAT_WMF, "wmf"},
    {"JPEG", RENDIX_FORMAT_JPEG, "jpg"}, {"PNG", RENDIX_FORMAT_PNG, "png"}, {"GIF", RENDIX_FORMAT_GIF, "gif"},
    {"TIFF", RENDIX_FORMAT_TIFF, "tif"}, {"PCX", RENDIX_FORMAT_PCX, "pcx"},
};

// What a format stores for a request: JPEG only 8-bit grey or 24-bit colour,
// GIF at most 8 bits; everything else as asked.
struct Stored {
    int bits;
    bool grey;
};
// A 1-bit request counts as grey whatever its flag. JPEG folds every grey or 1-bit request to
// 8-bit grey and every other request to 24-bit colour. GIF turns only 24 bits into an 8-bit
// palette, so a request for 16 greys stays {4, true}.
Stored ExpectedStorage(int format, const Colours& c) {
    const bool grey = c.grey || c.bits == 1;
    if (format == RENDIX_FORMAT_JPEG) return grey ? Stored{8, true} : Stored{24, false};
    if (format == RENDIX_FORMAT_GIF && c.bits == 24) return {8, false};
    return {c.bits, grey};
}

// Weighted grey of an RGB pixel with the BT.601 weights, used as the value a grey output should
// hold.
double Luma(const std::uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// Lossless outputs are counted pixel by pixel as mismatches, and any mismatch fails. Lossy output
// is judged only by its mean absolute error per channel, which must stay under 6.
void ExpectPixels(const Image& source, const Image& decoded, Stored stored, bool lossy) {
    ASSERT_EQ(decoded.width, source.width);
    ASSERT_EQ(decoded.height, source.height);
    double error = 0;
    int mismatches = 0;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::uint8_t* s = source.At(x, y);
            const std::uint8_t* d = decoded.At(x, y);
            const double luma = Luma(s);
            // A lossless grey output must decode with three equal channels. JPEG is left out
            // because its decoded channels may differ slightly.
            if (stored.grey && !lossy && (d[0] != d[1] || d[1] != d[2])) ++mismatches;
            if (lossy) {
                // For lossy grey the target is the source's luma, not its own channels.
                for (int i = 0; i < 3; ++i) error += std::abs((stored.grey ? luma : s[i]) - d[i]);
            } else if (!stored.grey) {
                if (s[0] != d[0] || s[1] != d[1] || s[2] != d[2]) ++mismatches;
            } else if (stored.bits == 8) {
                // 8-bit grey may differ from the source luma by rounding, at most 1.
                if (std::abs(d[0] - luma) > 1) ++mismatches;
            } else {
                // Dithered: one of the two levels around the pixel's grey,
                // and pure black and white exact.
                const double step = 255.0 / ((1 << stored.bits) - 1);
                // With 4 bits the step is 17, so a decoded 34 is level 2.0 and passes, while 35
                // fails. With 1 bit the step is 255, so only 0 and 255 pass, and either is within
                // 255.5 of any luma.
                const double level = d[0] / step;
                if (std::abs(level - std::round(level)) > 0.01 || std::abs(d[0] - luma) > step + 0.5) ++mismatches;
                // Dithering may round a mid grey either way, but it must never touch the extremes.
                if ((luma == 0 && d[0] != 0) || (luma == 255 && d[0] != 255)) ++mismatches;
            }
        }
    EXPECT_EQ(mismatches, 0);
    if (lossy) {
        EXPECT_LT(error / (source.width * source.height * 3.0), 6.0);
    }
}

// Past the end it yields 0, so a truncated file fails the expectation instead of reading outside
// the string.
std::uint8_t Byte(const std::string& bytes, std::size_t at) {
    return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0;
}

// The depth as the file's own header states it.
void ExpectStoredDepth(const std::string& path, int format, Stored stored) {
    const std::string bytes = ReadFile(path);
    switch (format) {
        case RENDIX_FORMAT_BMP:
            // Offset 28 of a BMP file is the bit count field of its info header.
            EXPECT_EQ(Byte(bytes, 28), stored.bits) << "biBitCount";
            break;
        case RENDIX_FORMAT_PCX: {
            const int planes = Byte(bytes, 65);
            // PCX keeps bits per plane at offset 3 and the plane count at offset 65. 24-bit colour
            // may be stored as 8 bits in 3 planes, and the product is what is compared.
            EXPECT_EQ(Byte(bytes, 3) * planes, stored.bits) << "bits per plane x planes";
            break;
        }
        case RENDIX_FORMAT_GIF:
            // The low three bits of the GIF packed byte give the colour table size as 2^(n+1), so
            // n + 1 equals the bits per index. A 16-colour request gives n = 3.
            EXPECT_EQ((Byte(bytes, 10) & 7) + 1, stored.bits) << "global colour table size";
            break;
        case RENDIX_FORMAT_PNG: {
            // PNG colour type 2 is truecolour, 0 is grey and 3 is palette. 24-bit output is
            // written as 8 bits per sample, and a 1-bit request, treated as grey, expects "1 0".
            const int colourType = stored.bits == 24 ? 2 : stored.grey ? 0 : 3;
            EXPECT_EQ(Identify(path, "%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]"),
                      std::to_string(stored.bits == 24 ? 8 : stored.bits) + " " + std::to_string(colourType));
            break;
        }
        case RENDIX_FORMAT_JPEG:
            EXPECT_EQ(Identify(path, "%[colorspace]"), stored.grey ? "Gray" : "sRGB");
            break;
        case RENDIX_FORMAT_TIFF: {
            // The path is quoted for the shell because the temporary directory path is pasted into
            // the command.
            const auto info = RunCommand("tiffinfo '" + path + "'");
            ASSERT_EQ(info.exitCode, 0);
            // A TIFF is checked per sample: 24-bit colour is three 8-bit samples and every other
            // depth is one sample.
            const int samples = stored.bits == 24 ? 3 : 1;
            EXPECT_NE(info.output.find("Bits/Sample: " + std::to_string(stored.bits / samples)), std::string::npos)
                << info.output;
            // 1-bit output is expected as min-is-white, other greys as min-is-black, and other
            // colour depths as a palette.
            const char* photometric = stored.bits == 24 ? "RGB color"
                                      : stored.bits == 1 ? "min-is-white"
                                      : stored.grey      ? "min-is-black"
                                                         : "palette color";
            EXPECT_NE(info.output.find(photometric), std::string::npos) << info.output;
            break;
        }
        default:
            break;  // metafiles: the decoded bitmap is the check
    }
}

struct Case {
    Format format;
    Colours colours;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.format.name << " " << c.colours.name; }

class FormatDepth : public testing::TestWithParam<Case> {};

TEST_P(FormatDepth, OpensInIndependentReaderWithExpectedDepthAndPixels) {
    const Case& c = GetParam();
    TempDir dir;
    const Image source = ColourBlocks();
    const std::string input = WriteBmp(dir, "page.bmp", source);
    const std::string output = dir.path + "out." + c.format.extension;
    // Every case gets the same option set, including LZW compression and quality 95, whatever its
    // format.
    ASSERT_EQ(RunJob({output, {input},
                      {{RENDIX_OPTION_FORMAT, c.format.code},
                       {RENDIX_OPTION_BITS_PER_PIXEL, c.colours.bits},
                       {RENDIX_OPTION_GRAYSCALE, c.colours.grey},
                       {RENDIX_OPTION_COMPRESSION, RENDIX_TIFF_LZW},
                       {RENDIX_OPTION_QUALITY, 95}}}),
              RENDIX_OK);
    const Stored stored = ExpectedStorage(c.format.code, c.colours);
    ExpectStoredDepth(output, c.format.code, stored);
    // A one-plane 1-bit PCX is read by Pillow: ImageMagick 6 shows its set
    // bits black whatever the palette, where Pillow, ImageMagick 7 and the
    // format's own rule (a set bit is white) agree.
    const bool bilevelPcx = c.format.code == RENDIX_FORMAT_PCX && stored.bits == 1;
    // A bilevel PCX is decoded with Pillow; every other output goes through the usual decoder.
    const Image decoded = bilevelPcx ? DecodeWithPillow(output) : Decode(output, c.format.code);
    ExpectPixels(source, decoded, stored, c.format.code == RENDIX_FORMAT_JPEG);
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Format& f : kFormats)
        for (const Colours& c : kColours) cases.push_back({f, c});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FormatDepth, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Names such as "TIFF_16greys" let one case be picked out with a
                             // gtest filter.
                             return std::string(info.param.format.name) + "_" + info.param.colours.name;
                         });

// Rows come out in the right order and without their padding whatever the
// stored row order and width.
TEST(PageLayout, BottomUpAndTopDownRowsOfAnyWidthDecodeAlike) {
    TempDir dir;
    // At 24 bits these widths give rows of 3, 6, 9, 12, 15 and 39 bytes, leaving every remainder
    // modulo 4, so each amount of BMP row padding is exercised.
    for (int width : {1, 2, 3, 4, 5, 13}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (topDown ? " top-down" : " bottom-up"));
            Image source(width, 7);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < width; ++x)
                    source.Set(x, y, static_cast<std::uint8_t>(y * 30), static_cast<std::uint8_t>(x * 17), 200);
            const std::string input = WriteBmp(dir, "page.bmp", source, {topDown, 300, 300});
            const std::string output = dir.path + "out.png";
            ASSERT_EQ(RunJob({output, {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG}}}), RENDIX_OK);
            const Image decoded = Decode(output, RENDIX_FORMAT_PNG);
            // The default PNG output must match the source byte for byte.
            EXPECT_EQ(decoded.rgb, source.rgb);
        }
    }
}

// A page with more colours than the palette holds is quantised and dithered,
// yet stays close to the original on average.
TEST(Palette, PhotoLikePageIsQuantisedCloseToTheOriginal) {
    TempDir dir;
    // The 64 by 64 gradient holds far more than 256 distinct colours, so even 8 bits must quantise
    // it.
    Image source(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.Set(x, y, static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                       static_cast<std::uint8_t>((x + y) * 2));
    const std::string input = WriteBmp(dir, "photo.bmp", source);
    for (int bits : {8, 4}) {
        const std::string output = dir.path + "photo" + std::to_string(bits) + ".png";
        ASSERT_EQ(RunJob({output, {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG}, {RENDIX_OPTION_BITS_PER_PIXEL, bits}}}),
                  RENDIX_OK);
        const Image decoded = Decode(output, RENDIX_FORMAT_PNG);
        ASSERT_EQ(decoded.rgb.size(), source.rgb.size());
        double error = 0;
        for (std::size_t i = 0; i < source.rgb.size(); ++i) error += std::abs(source.rgb[i] - decoded.rgb[i]);
        // Mean absolute error per byte must stay under 6 for a 256-colour palette and under 20 for
        // 16 colours.
        EXPECT_LT(error / source.rgb.size(), bits == 8 ? 6.0 : 20.0) << bits << " bits";
        // Colour type 3 confirms that a palette was written rather than truecolour.
        EXPECT_EQ(Identify(output, "%[png:IHDR.color-type-orig]"), "3");
    }
}


// A printed page with a photo on it keeps its paper white and its text black
// when it is quantised: those two are what a reader of the page sees most.
TEST(Palette, PrintedPageWithAPhotoKeepsExactWhiteAndBlack) {
    TempDir dir;
    // The page starts white; the photo covers x 20 to 139 and y 60 to 149, and the black bar
    // covers y 10 to 29.
    Image source(160, 160, 255, 255, 255);
    unsigned seed = 7;
    for (int y = 60; y < 150; ++y)
        for (int x = 20; x < 140; ++x) {
            // A linear congruential step with a fixed seed gives the same noise on every run.
            seed = seed * 1103515245u + 12345u;
            // Noise lies from -8 to +8 around each channel value, so the photo area holds many
            // near colours.
            const int noise = static_cast<int>((seed >> 16) % 17) - 8;
            auto tone = [noise](int v) { return static_cast<std::uint8_t>(std::clamp(v + noise, 0, 255)); };
            const int stripe = (x + y) * 6 % 256;
            // Red runs from 0 at x = 20 to 255 at x = 139, and green from 0 at y = 60 to 255 at y
            // = 149.
            source.Set(x, y, tone((x - 20) * 255 / 119), tone((y - 60) * 255 / 89),
                       tone((x + y) % 86 < 43 ? stripe : 255 - stripe));
        }
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 140; ++x) source.Set(x, y, 0, 0, 0);  // a line of text, as a bar
    const std::string input = WriteBmp(dir, "page.bmp", source);
    for (int bits : {8, 4}) {
        const std::string output = dir.path + "page" + std::to_string(bits) + ".png";
        ASSERT_EQ(RunJob({output, {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG}, {RENDIX_OPTION_BITS_PER_PIXEL, bits}}}),
                  RENDIX_OK);
        const Image decoded = Decode(output, RENDIX_FORMAT_PNG);
        ASSERT_EQ(decoded.rgb.size(), source.rgb.size());
        auto at = [&](int x, int y) {
            const std::size_t i = (static_cast<std::size_t>(y) * 160 + x) * 3;
            return std::vector<int>{decoded.rgb[i], decoded.rgb[i + 1], decoded.rgb[i + 2]};
        };
        // These points lie outside both the photo and the bar, so they must decode as exact white.
        for (auto [x, y] : {std::pair{2, 2}, std::pair{150, 40}, std::pair{5, 155}})
            EXPECT_EQ(at(x, y), (std::vector<int>{255, 255, 255})) << bits << " bits, paper at " << x << "," << y;
        // These points lie inside the bar and must decode as exact black, not as a dithered
        // near-black.
        for (auto [x, y] : {std::pair{25, 12}, std::pair{80, 20}, std::pair{135, 27}})
            EXPECT_EQ(at(x, y), (std::vector<int>{0, 0, 0})) << bits << " bits, text at " << x << "," << y;
    }
}

}  // namespace

namespace {

// Ordered dithering keeps the tone of flat fills: the share of lighter
// pixels follows the grey level.
TEST(Dithering, FlatFillsKeepTheirToneAtSixteenGreysAndBlackWhite) {
    TempDir dir;
    // Levels near both ends and the middle test whether the share of lighter pixels follows the
    // input level.
    for (int grey : {30, 64, 128, 200, 240}) {
        const Image source(32, 32, static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
                           static_cast<std::uint8_t>(grey));
        const std::string input = WriteBmp(dir, "flat.bmp", source);
        for (int bits : {1, 4}) {
            // Each run overwrites the same output, so every decode reads the file just written.
            const std::string output = dir.path + "flat.png";
            ASSERT_EQ(RunJob({output, {input},
                              {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG},
                               {RENDIX_OPTION_BITS_PER_PIXEL, bits},
                               {RENDIX_OPTION_GRAYSCALE, 1}}}),
                      RENDIX_OK);
            const Image decoded = Decode(output, RENDIX_FORMAT_PNG);
            ASSERT_EQ(decoded.rgb.size(), source.rgb.size());
            double sum = 0;
            for (std::uint8_t v : decoded.rgb) sum += v;
            // Averaged over all 3072 bytes, the dithered levels must come within 4 of the flat
            // input grey.
            EXPECT_NEAR(sum / decoded.rgb.size(), grey, 4.0) << "grey " << grey << ", " << bits << " bits";
        }
    }
}

}  // namespace
