// Lossless outputs hold the same pixels whichever way the pipeline runs: the
// reference run renders each page band by band (the interpreter's own device
// default) and encodes the pages one after another on the calling thread; the
// normal run renders whole pages in memory and encodes pages side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/conversion/convert.h"
#include "engine/conversion/encoder_binding.h"
#include "engine/interpreter/entry.h"
#include "engine/files/naming.h"
#include "engine/files/page_files.h"
#include "platform/files.h"
#include "shell_command.h"
#include "test_files.h"

namespace {

using testsupport::SortedNames;
using testsupport::TempDir;

// Every frame of an image file as 8-bit RGB, as ImageMagick decodes it.
std::string DecodeRgb(const std::string& path) {
    return testsupport::RunCommand("convert '" + path + "' -depth 8 rgb:-").output;
}

std::string MakeDocument(const std::string& folder, const std::vector<std::string>& flags) {
    std::string path = folder + "doc.pcl";
    std::string command = std::string(PCLGEN) + " '" + path + "' --pages 3";
    for (const std::string& flag : flags) command += " " + flag;
    if (std::system(command.c_str()) != 0) return "";
    return path;
}

// The interpreter as it rendered before: MaxBitmap 0 sends every page through
// bands, and no page is encoded before the whole run has ended.
int RenderInBands(const engine::InterpreterRequest& request) {
    engine::InterpreterRequest banded{.arguments = request.arguments, .messages = request.messages,
                                      .counters = request.counters};
    banded.arguments.insert(banded.arguments.end() - 1, "-dMaxBitmap=0");  // the input file stays last
    return engine::RunInterpreter(banded);
}

struct Case {
    const char* name;
    int formatIndex;
    int colorDepth;  // colour code: 24, 8 (256 colours) or 1 (black and white)
    int tiffCompression;
    int multiPage;
    std::vector<std::string> documentFlags;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kPhoto = {"--dense", "--raster"};
const Case kCases[] = {
    {"PNG", 4, 24, 0, 0, kPhoto},
    {"BMP", 0, 24, 0, 0, kPhoto},
    {"TIFF_LZW", 6, 24, 1, 0, kPhoto},
    {"MultiPageTIFF_LZW", 6, 24, 1, 1, kPhoto},
    {"PCX", 7, 24, 0, 0, kPhoto},
    {"GIF", 5, 8, 0, 0, {"--dense"}},
    {"TIFF_G4", 6, 1, 5, 0, {"--dense"}},
};

class SamePixels : public ::testing::TestWithParam<Case> {};

TEST_P(SamePixels, LosslessOutputsMatchTheSequentialBandedPipeline) {
    const Case& c = GetParam();
    const std::optional<engine::EncoderLibrary> library = engine::BindEncoder(RENDIX_PATH);
    ASSERT_TRUE(library);
    const engine::EncoderApi& api = library->Api();
    {
        TempDir work;
        const std::string document = MakeDocument(work.path, c.documentFlags);
        ASSERT_FALSE(document.empty());
        engine::ConversionSettings settings;
        settings.formatIndex = c.formatIndex;
        settings.colorDepth = c.colorDepth;
        settings.tiffCompression = c.tiffCompression;
        settings.multiPage = c.multiPage;
        settings.xDpi = settings.yDpi = 100;
        auto convert = [&](const std::string& folder, engine::InterpreterEntry interpreter, int threads) {
            engine::ConversionServices services{std::move(interpreter), &api, work.path};
            services.encoderThreads = threads;
            engine::LogBuffer log;
            platform::CreateDirectoryPath(folder);
            engine::ConvertPageChoices choices;
            choices.toDestinationFolder = true;
            choices.destinationFolder = folder;
            choices.existingFilePolicy = engine::ExistingFilePolicy_Overwrite;
            choices.sendOptions = [&](int handle) {
                engine::ApplyEncoderOptions(api, handle, settings, engine::CustomSize::Ignore);
            };
            const engine::ConvertPolicy policy = engine::ConvertPagePolicy(settings, choices);
            return engine::ConvertFile(document, policy, services, log);
        };
        const engine::ConvertResult reference = convert(work.path + "reference/", RenderInBands, 1);
        const engine::ConvertResult current = convert(work.path + "current/", engine::RunInterpreter, 3);
        ASSERT_TRUE(reference.Succeeded());
        ASSERT_TRUE(current.Succeeded());
        ASSERT_EQ(SortedNames(work.path + "current/"), SortedNames(work.path + "reference/"));
        ASSERT_EQ(current.outputs.size(), c.multiPage ? 1u : 3u);
        for (const std::string& name : SortedNames(work.path + "reference/")) {
            const std::string expected = DecodeRgb(work.path + "reference/" + name);
            const std::string actual = DecodeRgb(work.path + "current/" + name);
            // A 100 dpi Letter page is 850 x 1100 pixels.
            ASSERT_EQ(expected.size(), std::size_t{850} * 1100 * 3 * (c.multiPage ? 3 : 1)) << name;
            EXPECT_TRUE(actual == expected) << name << " decodes to other pixels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SamePixels, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
