// Helpers for the librendix tests: running jobs through the C entry points,
// and reading the outputs back with independent tools (ImageMagick, libtiff's
// tools, libwmf's wmf2svg and emf2svg-conv).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "rendix/rendix.h"
#include "shell_command.h"
#include "test_files.h"
#include "test_images.h"

namespace rendixtest {

using testsupport::ReadFile;
using testsupport::SortedNames;
using testsupport::TempDir;

// One job as a test describes it: output, images, then (id, value) options.
struct TestJob {
    std::string output;
    std::vector<std::string> images;
    std::vector<std::pair<int, int>> options;
    bool multiPage = false;
};
int RunJob(const TestJob& job);

// Writes image as a 24-bit BMP file and returns its path.
std::string WriteBmp(const TempDir& dir, const std::string& name, const testimages::Image& image,
                     const testimages::BmpLayoutOptions& options = {});

using testsupport::CommandResult;
using testsupport::RunCommand;

// Pixels of an output file as an independent reader decodes them. frame picks
// a page of a multi-page file. EMF and WMF files go through their SVG
// converters, whose embedded bitmap is decoded. Fails the test (and returns
// an empty image) when the reader refuses the file.
testimages::Image Decode(const std::string& path, int format, int frame = 0);

// The pixels as Python's imaging library (Pillow) reads them: a second reader
// for the formats where ImageMagick versions disagree (one-plane 1-bit PCX).
testimages::Image DecodeWithPillow(const std::string& path);

// identify's -format text for one frame.
std::string Identify(const std::string& path, const std::string& format, int frame = 0);

// A small image of seven flat colours (white, black, red, green, blue, grey,
// yellow), odd-sized so rows need padding.
testimages::Image ColourBlocks(int width = 37, int height = 23);

}  // namespace rendixtest
