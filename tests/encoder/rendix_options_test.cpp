// Resolution, custom size and quality options.
#include <gtest/gtest.h>

#include <sstream>

#include "rendix_support.h"

using namespace rendixtest;
using testimages::Image;

namespace {

// Resolution in dots per inch as identify reports it.
std::pair<double, double> IdentifiedDpi(const std::string& path) {
    // Parses identify's "%x %y %U" text as horizontal resolution, vertical resolution and unit
    // name. Only a per-centimetre unit is converted, by 2.54, so 118.11 per cm becomes 300 per
    // inch. Any other unit keeps the numbers as read, and text that fails to parse leaves 0.
    std::istringstream in(Identify(path, "%x %y %U"));
    double x = 0, y = 0;
    std::string units;
    in >> x >> y >> units;
    if (units == "PixelsPerCentimeter") x *= 2.54, y *= 2.54;
    return {x, y};
}

// Reads an unsigned 16-bit little-endian value, low byte first. Each byte is cast to uint8_t so a
// char above 127 cannot sign-extend. For example, bytes 0x2C 0x01 give 300. The caller must ensure
// at + 1 is inside bytes.
std::uint32_t Le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// The source declares 96 x 96 dpi and the job asks for 300 x 200, so each format must write the
// requested values and not the source's. Different X and Y values also catch a swapped pair.
TEST(Resolution, WrittenIntoEachFormatsOwnFields) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", ColourBlocks(37, 23), {false, 96, 96});
    const auto run = [&](int format, const char* extension) {
        const std::string output = dir.path + "out." + extension;
        EXPECT_EQ(RunJob({output, {input},
                          {{RENDIX_OPTION_FORMAT, format}, {RENDIX_OPTION_X_DPI, 300}, {RENDIX_OPTION_Y_DPI, 200}}}),
                  RENDIX_OK);
        return output;
    };
    const std::pair<int, const char*> raster[] = {{RENDIX_FORMAT_BMP, "bmp"}, {RENDIX_FORMAT_PNG, "png"},
                                                  {RENDIX_FORMAT_JPEG, "jpg"}, {RENDIX_FORMAT_TIFF, "tif"},
                                                  {RENDIX_FORMAT_PCX, "pcx"}};
    // The 0.5 tolerance covers formats that store the resolution per centimetre and round it.
    for (const auto& [format, extension] : raster) {
        const auto [x, y] = IdentifiedDpi(run(format, extension));
        EXPECT_NEAR(x, 300, 0.5) << extension;
        EXPECT_NEAR(y, 200, 0.5) << extension;
    }
    // EMF: the picture frame in 0.01 mm: 37 px at 300 dpi, 23 px at 200 dpi.
    const auto emf = RunCommand("printemf '" + run(RENDIX_FORMAT_EMF, "emf") + "'");
    // 37/300 inch is 313.3 hundredths of a millimetre and 23/200 inch is 292.1; the expected
    // corner lies one unit below each whole value.
    EXPECT_NE(emf.output.find("rclFrame\t\t: (0, 0) - (312, 291)"), std::string::npos) << emf.output;
    // WMF: the placeable header's units per inch and bounding box.
    const std::string wmf = ReadFile(run(RENDIX_FORMAT_WMF, "wmf"));
    // The WMF placeable header is 22 bytes. Its right, bottom and units-per-inch fields sit at
    // offsets 10, 12 and 14.
    ASSERT_GE(wmf.size(), 22u);
    // Units per inch follow the X resolution, so the height is rescaled from 200 dpi into these
    // units.
    EXPECT_EQ(Le16(wmf, 14), 300u);  // units per inch
    EXPECT_EQ(Le16(wmf, 10), 37u);   // right: 37 px at 300 dpi
    // The half unit is rounded up to 35.
    EXPECT_EQ(Le16(wmf, 12), 35u);   // bottom: 23 px at 200 dpi is 34.5 units of 1/300 inch
}

// With the largest resolution as units per inch the box overflows. The units per inch must drop
// until the tallest extent fits in 32767.
TEST(Resolution, WmfUnitsPerInchShrinkUntilTheBoxFits) {
    // 23 rows at 1 dpi are 23 inches: at 3000 units per inch the box would be
    // 69000 units tall, past WMF's 16-bit coordinates.
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", ColourBlocks(37, 23));
    const std::string output = dir.path + "out.wmf";
    ASSERT_EQ(RunJob({output, {input},
                      {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_WMF}, {RENDIX_OPTION_X_DPI, 3000}, {RENDIX_OPTION_Y_DPI, 1}}}),
              RENDIX_OK);
    const std::string wmf = ReadFile(output);
    ASSERT_GE(wmf.size(), 22u);
    EXPECT_EQ(Le16(wmf, 14), 1424u);   // units per inch: 32767 / 23, rounded down
    // 37/3000 inch times 1424 is 17.56, rounded to the nearest whole unit.
    EXPECT_EQ(Le16(wmf, 10), 18u);     // right: 37 px at 3000 dpi in 1/1424 inch
    // 23 x 1424 = 32752, just inside 32767.
    EXPECT_EQ(Le16(wmf, 12), 32752u);  // bottom: 23 inches
}

// No resolution options are given, so the 240 x 120 stored in the source BMP must reach the PNG.
TEST(Resolution, DefaultsToTheImagesOwn) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", ColourBlocks(), {false, 240, 120});
    const std::string output = dir.path + "out.png";
    ASSERT_EQ(RunJob({output, {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG}}}), RENDIX_OK);
    const auto [x, y] = IdentifiedDpi(output);
    EXPECT_NEAR(x, 240, 0.5);
    EXPECT_NEAR(y, 120, 0.5);
}

// A 40 x 40 checkerboard is shrunk to 20 x 20. Every 2 x 2 source area holds two black and two
// unset pixels. Averaging the area yields a mid value. Picking single samples would give pure
// values outside 120–135.
TEST(CustomSize, PointsAtTheWrittenResolutionAndShrinkingAveragesAreas) {
    TempDir dir;
    Image checker(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x + y) % 2) checker.Set(x, y, 0, 0, 0);
    const std::string input = WriteBmp(dir, "page.bmp", checker);
    const std::string output = dir.path + "out.png";
    ASSERT_EQ(RunJob({output, {input},
                      {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG},
                       {RENDIX_OPTION_X_DPI, 144},
                       {RENDIX_OPTION_Y_DPI, 144},
                       {RENDIX_OPTION_WIDTH, 10},  // points: 20 pixels at 144 dpi
                       {RENDIX_OPTION_HEIGHT, 10}}}),
              RENDIX_OK);
    const Image decoded = Decode(output, RENDIX_FORMAT_PNG);
    ASSERT_EQ(decoded.width, 20);
    ASSERT_EQ(decoded.height, 20);
    // Every channel of every pixel must land in the averaged band.
    for (std::uint8_t v : decoded.rgb) {
        EXPECT_GE(v, 120);
        EXPECT_LE(v, 135);
    }
    const auto [x, y] = IdentifiedDpi(output);
    EXPECT_NEAR(x, 144, 0.5) << "the resolution asked is written";
    EXPECT_NEAR(y, 144, 0.5);
}

// A size in points becomes pixels as points / 72 x dpi. Zero or negative keeps the source side.
// The cases bracket a 30000-pixel side limit and a total byte limit.
TEST(CustomSize, PointSizesKeepTheirBoundsAndNeverOverrunTheResampler) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", ColourBlocks(37, 23));
    struct Case {
        int width, height;  // points
        int dpi;
        int status;
        const char* size;  // pixels written
    };
    // 594/72 x 300 = 2475 and 842/72 x 300 = 3508.3, truncated to 3508. 3600/72 x 600 is exactly
    // 30000, while 3601 points give 30008 and are refused. The 2000000000-point height must be
    // refused rather than wrap.
    const Case cases[] = {
        {0, 0, 72, RENDIX_OK, "37 23"},
        {-5, 10, 72, RENDIX_OK, "37 10"},
        {90, 0, 72, RENDIX_OK, "90 23"},
        {594, 842, 300, RENDIX_OK, "2475 3508"},  // A4 at 300 dpi
        {3600, 1, 600, RENDIX_OK, "30000 8"},     // the widest side at the finest resolution
        {3601, 1, 600, RENDIX_ERROR_OPTIONS, ""},
        {30001, 10, 72, RENDIX_ERROR_OPTIONS, ""},
        {10, 2000000000, 72, RENDIX_ERROR_OPTIONS, ""},
        // Both sides allowed, but 30000 x 23870 x 3 bytes pass 2^31.
        {30000, 23870, 72, RENDIX_ERROR_MEMORY, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.dpi);
        const std::string output = dir.path + "out.png";
        // A case that must fail checks that no output exists. The previous case's file is removed
        // first so it cannot be mistaken for one.
        std::filesystem::remove(output);
        ASSERT_EQ(RunJob({output, {input},
                          {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG},
                           {RENDIX_OPTION_X_DPI, c.dpi},
                           {RENDIX_OPTION_Y_DPI, c.dpi},
                           {RENDIX_OPTION_WIDTH, c.width},
                           {RENDIX_OPTION_HEIGHT, c.height}}}),
                  c.status);
        if (c.status == RENDIX_OK) {
            // The size from the PNG header (ImageMagick's policy refuses the widest).
            const std::string png = ReadFile(output);
            ASSERT_GE(png.size(), 24u);
            // PNG stores IHDR width and height as big-endian 32-bit values at offsets 16 and 20,
            // after the 8-byte signature and the chunk length and type.
            const auto be32 = [&](std::size_t at) {
                std::uint32_t v = 0;
                for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(png[at + i]);
                return v;
            };
            EXPECT_EQ(std::to_string(be32(16)) + " " + std::to_string(be32(20)), c.size);
            if (be32(16) < 10000) {
                EXPECT_NEAR(IdentifiedDpi(output).first, c.dpi, 0.5);
            }
        } else {
            // A refused job must not leave even a partial file.
            EXPECT_FALSE(std::filesystem::exists(output));
        }
    }
}

// The same path is overwritten for each quality. identify's %Q is an estimate read back from the
// quantisation tables, hence the tolerance of 2.
TEST(Quality, SetsJpegQuality) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", testimages::MakePrintedPage(300, 400));
    for (int quality : {10, 50, 95}) {
        const std::string output = dir.path + "q.jpg";
        ASSERT_EQ(RunJob({output, {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_JPEG}, {RENDIX_OPTION_QUALITY, quality}}}),
                  RENDIX_OK);
        // stoi throws if identify prints nothing, which fails the test.
        EXPECT_NEAR(std::stoi(Identify(output, "%Q")), quality, 2) << quality;
    }
}

}  // namespace
