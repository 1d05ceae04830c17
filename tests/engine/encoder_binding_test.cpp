/*
 * Tests that ApplyEncoderOptions sends the expected option sequence to a bound encoder library,
 * and that BindEncoder binds or refuses libraries without showing messages. The FakeEncoder
 * fixture binds the library at FAKE_RENDIX_PATH, looks up its fakeRendixTakeLog entry point and
 * drains the log, so each test sees only its own calls. Options then keeps the option lines set on
 * handle 1. Desktop tests drive ConversionSettings with CustomSize::Send or Ignore. Command-line
 * tests drive CommandLineImageOptions and also check the depth written back into them.
 */
#include "engine/conversion/encoder_binding.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/message.h"
#include "rendix/rendix.h"
#include "message_recorder.h"
#include "test_files.h"

using namespace engine;

namespace {

using testsupport::MessageRecorder;

// The recording stand-in library, bound through BindEncoder.
class FakeEncoder : public testing::Test {
protected:
    void SetUp() override {
        library = BindEncoder(FAKE_RENDIX_PATH);
        ASSERT_TRUE(library);
        takeLog = reinterpret_cast<const char* (*)()>(library->Symbol("fakeRendixTakeLog"));
        ASSERT_NE(takeLog, nullptr);
        // Drains whatever is already logged, so the first Options in a test holds only that test's
        // calls.
        takeLog();
    }

    // The option lines sent to a fresh job, without its handle.
    std::vector<std::string> Options() {
        std::vector<std::string> lines;
        std::string log = takeLog();
        // Each recorded line looks like "set <handle> <id> <text> <value> <reserved>", with "-"
        // for a null text.
        for (std::size_t start = 0; start < log.size();) {
            const std::size_t end = log.find('\n', start);
            std::string line = log.substr(start, end - start);
            start = end + 1;
            // rfind at position 0 is a prefix test; cutting six characters turns "set 1 7 - 300 0"
            // into "7 - 300 0", and lines for other handles or other calls are dropped.
            if (line.rfind("set 1 ", 0) == 0) lines.push_back(line.substr(6));
        }
        return lines;
    }

    // Empty until SetUp binds it; api() dereferences it, so it is only usable after SetUp's
    // ASSERT_TRUE passed.
    std::optional<EncoderLibrary> library;
    // The returned text belongs to the library and is replaced by its next call, so each result is
    // copied into a std::string at once.
    const char* (*takeLog)() = nullptr;
    const EncoderApi& api() const { return library->Api(); }
};

using Lines = std::vector<std::string>;

// Expected order: custom width 13 and height 14, dpi 7 and 8, compression 10, depth 6, format 5
// (formatIndex 3 + 1 = 4), then quality 9 from jpegQuality; tiffQuality 90 is never sent.
TEST_F(FakeEncoder, DesktopJpegWithCustomSizeSendsEveryOptionInOrder) {
    ConversionSettings s;
    s.customSize = 1;
    s.customWidth = 800;
    s.customHeight = 600;
    s.xDpi = 300;
    s.yDpi = 200;
    s.tiffCompression = 5;
    s.formatIndex = 3;  // JPEG
    s.jpegQuality = 40;
    s.tiffQuality = 90;
    ApplyEncoderOptions(api(), 1, s, CustomSize::Send);
    EXPECT_EQ(Options(), (Lines{"13 - 800 0", "14 - 600 0", "7 - 300 0", "8 - 200 0", "10 - 5 0", "6 - 24 0",
                                "5 - 4 0", "9 - 40 0"}));
}

// Ignore drops options 13 and 14 even though customSize is 1. Depth code 3 sends grey flag 12
// before depth 4, and the defaults give format 7 and TIFF quality 75.
TEST_F(FakeEncoder, DesktopMonitorSendsNoCustomSizeAndTiffQuality) {
    ConversionSettings s;  // TIFF, Packbits, 150 dpi
    s.customSize = 1;
    s.colorDepth = 3;  // 16 grey levels
    ApplyEncoderOptions(api(), 1, s, CustomSize::Ignore);
    EXPECT_EQ(Options(), (Lines{"7 - 150 0", "8 - 150 0", "10 - 2 0", "12 - 1 0", "6 - 4 0", "5 - 7 0", "9 - 75 0"}));
}

// Codes 7 and 3 add grey flag 12 before depth 8 or 4; codes 8, 4, 1 and 24 send their own depth; 5
// and 0 fall back to 24.
TEST_F(FakeEncoder, DesktopColourCodeDecidesDepthAndGrey) {
    struct Case {
        int colorDepth;
        Lines depth;
    };
    const Case cases[] = {
        {7, {"12 - 1 0", "6 - 8 0"}}, {8, {"6 - 8 0"}},  {3, {"12 - 1 0", "6 - 4 0"}}, {4, {"6 - 4 0"}},
        {1, {"6 - 1 0"}},             {24, {"6 - 24 0"}}, {5, {"6 - 24 0"}},  // any other code is 24-bit colour
        {0, {"6 - 24 0"}},
    };
    for (const Case& c : cases) {
        ConversionSettings s;
        s.formatIndex = 0;  // BMP
        s.colorDepth = c.colorDepth;
        ApplyEncoderOptions(api(), 1, s, CustomSize::Send);
        Lines expected{"7 - 150 0", "8 - 150 0", "10 - 2 0"};
        expected.insert(expected.end(), c.depth.begin(), c.depth.end());
        expected.push_back("5 - 1 0");  // BMP: compression sent, no quality
        EXPECT_EQ(Options(), expected) << c.colorDepth;
    }
}

// The last line shows which option ends the list: jpegQuality for index 3, tiffQuality for index
// 6, and otherwise the format option, e.g. index 5 ends with "5 - 6 0".
TEST_F(FakeEncoder, DesktopSendsQualityOnlyForJpegAndTiff) {
    for (int formatIndex = 0; formatIndex < 8; ++formatIndex) {
        ConversionSettings s;
        s.formatIndex = formatIndex;
        s.jpegQuality = 11;
        s.tiffQuality = 22;
        ApplyEncoderOptions(api(), 1, s, CustomSize::Send);
        const Lines lines = Options();
        ASSERT_FALSE(lines.empty());
        const std::string last = lines.back();
        if (formatIndex == 3)
            EXPECT_EQ(last, "9 - 11 0");
        else if (formatIndex == 6)
            EXPECT_EQ(last, "9 - 22 0");
        else
            EXPECT_EQ(last, "5 - " + std::to_string(formatIndex + 1) + " 0");
    }
}

// Command-line order differs from the desktop: format 5 and quality 9 come before grey 12 and
// depth 6. G4 reaches the library as compression 5, and depth 7 is stored back unchanged for TIFF.
TEST_F(FakeEncoder, CommandLineSendsOptionsInOrderWithLibraryCompressionCodes) {
    CommandLineImageOptions o;
    o.xDpi = 600;
    o.yDpi = 300;
    o.tiffCompression = CommandLineCompression_G4;
    o.imageFormat = RENDIX_FORMAT_TIFF;
    o.quality = 90;
    o.colorDepth = 7;
    ApplyEncoderOptions(api(), 1, o);
    EXPECT_EQ(Options(), (Lines{"7 - 600 0", "8 - 300 0", "10 - 5 0", "5 - 7 0", "9 - 90 0", "12 - 1 0", "6 - 8 0"}));
    EXPECT_EQ(o.colorDepth, 7);
}

TEST_F(FakeEncoder, CommandLineCompressionCodesReachTheSameCompressions) {
    // -c NONE, LZW, JPEG, PACKBITS, G4, G3, RLE as the library numbers them.
    const int expected[] = {RENDIX_TIFF_NONE,     RENDIX_TIFF_LZW,      RENDIX_TIFF_JPEG,     RENDIX_TIFF_PACKBITS,
                            RENDIX_TIFF_CCITT_G4, RENDIX_TIFF_CCITT_G3, RENDIX_TIFF_CCITT_RLE};
    for (int code = 0; code <= 6; ++code) {
        CommandLineImageOptions o;
        o.tiffCompression = code;
        ApplyEncoderOptions(api(), 1, o);
        // Index 2 is the compression line, after the two dpi lines.
        EXPECT_EQ(Options().at(2), "10 - " + std::to_string(expected[code]) + " 0") << "code " << code;
    }
}

TEST_F(FakeEncoder, CommandLineCorrectsDepthPerFormatAndStoresItBack) {
    struct Case {
        int format;
        int depth;
        Lines sent;
        int stored;
    };
    const Case cases[] = {
        {RENDIX_FORMAT_JPEG, 8, {"6 - 24 0"}, 24},
        {RENDIX_FORMAT_JPEG, 7, {"12 - 1 0", "6 - 8 0"}, 7},
        {RENDIX_FORMAT_JPEG, 1, {"6 - 24 0"}, 24},
        {RENDIX_FORMAT_JPEG, 3, {"6 - 24 0"}, 24},
        {RENDIX_FORMAT_JPEG, 24, {"6 - 24 0"}, 24},
        {RENDIX_FORMAT_GIF, 24, {"6 - 8 0"}, 8},
        {RENDIX_FORMAT_GIF, 3, {"12 - 1 0", "6 - 4 0"}, 3},
        {RENDIX_FORMAT_GIF, 1, {"6 - 1 0"}, 1},
        {RENDIX_FORMAT_GIF, 4, {"6 - 4 0"}, 4},
        {RENDIX_FORMAT_PNG, 1, {"6 - 1 0"}, 1},
        {RENDIX_FORMAT_BMP, 3, {"12 - 1 0", "6 - 4 0"}, 3},
    };
    for (const Case& c : cases) {
        CommandLineImageOptions o;
        o.imageFormat = c.format;
        o.colorDepth = c.depth;
        ApplyEncoderOptions(api(), 1, o);
        Lines lines = Options();
        ASSERT_GE(lines.size(), 5u);
        // The first five lines are dpi x, dpi y, compression, format and quality; the rest are
        // depth. For example, JPEG with -b 8 sends and stores 24.
        EXPECT_EQ(Lines(lines.begin() + 5, lines.end()), c.sent) << "format " << c.format << " -b " << c.depth;
        EXPECT_EQ(o.colorDepth, c.stored) << "format " << c.format << " -b " << c.depth;
    }
}

// A library that cannot be bound gives nothing; telling the user is the
// program's part, so the engine shows nothing itself.
TEST(BindEncoderFailure, AMissingEntryPointOrLibraryBindsNothingAndShowsNothing) {
    MessageRecorder messages;
    // This library lacks rendixRun, so binding fails.
    EXPECT_FALSE(BindEncoder(FAKE_RENDIX_WITHOUT_RUN_PATH));
    EXPECT_FALSE(BindEncoder("/nonexistent/librendix.so"));
    EXPECT_TRUE(messages.shown.empty());
}

// The real library, found beside the program, binds and opens jobs.
TEST(BindEncoderReal, FindsLibrendixBesideTheProgram) {
    MessageRecorder messages;
    // With no path, BindEncoder looks beside the running program.
    std::optional<EncoderLibrary> library = BindEncoder();
    ASSERT_TRUE(library);
    const EncoderApi& api = library->Api();
    EXPECT_TRUE(api.IsBound());
    const int job = api.create();
    EXPECT_GT(job, 0);
    // A job with no images or output path fails with RENDIX_ERROR_NO_OUTPUT rather than
    // succeeding.
    EXPECT_EQ(api.run(job), RENDIX_ERROR_NO_OUTPUT);
    api.release(job);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
