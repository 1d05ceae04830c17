/*
 * Test helpers that drive the library through its C handle calls and read results back with
 * external command-line tools. RunJob turns a TestJob into one create–set–add–run–release cycle
 * and returns the run status. Decode asks identify for the frame's size, then has convert dump raw
 * 8-bit RGB and checks the byte count against it. EMF and WMF files first go through an SVG
 * converter, and the embedded bitmap is extracted. DecodeWithPillow is a second, Python-based
 * reader, and ColourBlocks builds the standard test image.
 */
#include "rendix_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace rendixtest {

// The output path is set before images and options, and options are applied in vector order. The
// handle is released on every path after creation, so failures leak nothing. A handle of 0 or
// below is reported as RENDIX_ERROR_HANDLE without running.
int RunJob(const TestJob& job) {
    const int handle = rendixCreate();
    if (handle <= 0) return RENDIX_ERROR_HANDLE;
    // A multi-page job sets a separate path option and turns the multi-page flag on with the value
    // 1.
    if (job.multiPage) {
        rendixSetOption(handle, RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, job.output.c_str(), 0, 0);
        rendixSetOption(handle, RENDIX_OPTION_MULTIPAGE, nullptr, 1, 0);
    } else {
        rendixSetOption(handle, RENDIX_OPTION_OUTPUT_PATH, job.output.c_str(), 0, 0);
    }
    for (const std::string& image : job.images) rendixAddImage(handle, image.c_str());
    for (const auto& [id, value] : job.options) rendixSetOption(handle, id, nullptr, value, 0);
    const int status = rendixRun(handle);
    rendixRelease(handle);
    return status;
}

// A failed write is recorded as a non-fatal test failure, but the path is still returned.
std::string WriteBmp(const TempDir& dir, const std::string& name, const testimages::Image& image,
                     const testimages::BmpLayoutOptions& options) {
    const std::string path = dir.path + name;
    EXPECT_TRUE(testimages::WriteFile(path, testimages::EncodeBmp24(image, options)));
    return path;
}

namespace {

// Wraps text in single quotes so paths with spaces reach the shell as one argument.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Decodes standard base64 by adding 6 bits per alphabet character and emitting a byte once 8 bits
// are held. Characters outside the alphabet, '=' padding and line breaks included, are skipped.
// For example, "QQ==" gives 16, then 16 << 6 | 16 = 1040 with 12 bits, and (1040 >> 4) & 0xFF =
// 65. Leftover bits under 8 are dropped.
std::string Base64Decode(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const auto pos = kAlphabet.find(c);
        if (pos == std::string::npos) continue;
        value = (value << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

// The bitmap an SVG converter made of a metafile, as a PNG file path.
std::string MetafileBitmap(const std::string& path, int format) {
    const fs::path file(path);
    const std::string svg = path + ".svg";
    // WMF goes through wmf2svg, which is run from the file's folder so the bitmap lands beside it.
    if (format == RENDIX_FORMAT_WMF) {
        // wmf2svg writes the bitmap into the current folder, named after the
        // input without its ".wmf".
        const auto r = RunCommand("cd " + Quote(file.parent_path().string()) + " && wmf2svg -o " +
                                  Quote(svg) + " " + Quote(file.filename().string()));
        EXPECT_EQ(r.exitCode, 0) << "wmf2svg refused " << path;
        // The bitmap is named after the file stem with "-1.png" appended.
        const std::string png = (file.parent_path() / (file.stem().string() + "-1.png")).string();
        EXPECT_TRUE(fs::exists(png)) << "wmf2svg found no bitmap in " << path;
        return png;
    }
    // emf2svg-conv embeds the bitmap in the SVG as a base64 PNG data URI, and the regex captures
    // its payload.
    const auto r = RunCommand("emf2svg-conv -i " + Quote(path) + " -o " + Quote(svg));
    EXPECT_EQ(r.exitCode, 0) << "emf2svg-conv refused " << path;
    const std::string text = ReadFile(svg);
    std::smatch match;
    const std::regex embedded("data:image/png;base64,([A-Za-z0-9+/=]+)");
    EXPECT_TRUE(std::regex_search(text, match, embedded)) << "no bitmap in the SVG of " << path;
    const std::string png = path + ".png";
    // With no match an empty file is written, so the later identify fails on it.
    std::ofstream(png, std::ios::binary) << (match.empty() ? std::string() : Base64Decode(match[1].str()));
    return png;
}

}  // namespace

// The "[frame]" suffix makes identify read only that frame of a multi-frame file. Output is
// returned even when identify fails.
std::string Identify(const std::string& path, const std::string& format, int frame) {
    const auto r = RunCommand("identify -format " + Quote(format) + " " + Quote(path + "[" + std::to_string(frame) + "]"));
    EXPECT_EQ(r.exitCode, 0) << "identify refused " << path;
    return r.output;
}

// The size comes first so the raw dump can be checked against width x height x 3. A 37 x 23 image
// must give 2553 bytes. Any mismatch returns an empty image.
testimages::Image Decode(const std::string& path, int format, int frame) {
    std::string source = path;
    if (format == RENDIX_FORMAT_EMF || format == RENDIX_FORMAT_WMF) source = MetafileBitmap(path, format);
    std::istringstream size(Identify(source, "%w %h", frame));
    testimages::Image image;
    size >> image.width >> image.height;
    if (image.width <= 0 || image.height <= 0) {
        ADD_FAILURE() << "cannot read the size of " << path;
        return {};
    }
    const auto r = RunCommand("convert " + Quote(source + "[" + std::to_string(frame) + "]") + " -depth 8 rgb:-");
    EXPECT_EQ(r.exitCode, 0) << "convert refused " << path;
    if (r.output.size() != static_cast<size_t>(image.width) * image.height * 3) {
        ADD_FAILURE() << "unexpected pixel data size from " << path;
        return {};
    }
    image.rgb.assign(r.output.begin(), r.output.end());
    return image;
}

// The script prints "W H " followed by the raw RGB bytes.
testimages::Image DecodeWithPillow(const std::string& path) {
    // Python's imaging library: width, height and the RGB bytes.
    const auto r = RunCommand("/usr/bin/python3 -c 'import sys; from PIL import Image; "
                              "im = Image.open(sys.argv[1]).convert(\"RGB\"); "
                              "sys.stdout.buffer.write(b\"%d %d \" % im.size + im.tobytes())' " + Quote(path));
    EXPECT_EQ(r.exitCode, 0) << "Pillow refused " << path;
    testimages::Image image;
    std::istringstream header(r.output);
    header >> image.width >> image.height;
    // After the height is read, tellg points at the space that follows it, and + 1 skips it. The
    // header check runs before start is used.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    if (!header || image.width <= 0 || r.output.size() - start != static_cast<std::size_t>(image.width) * image.height * 3) {
        ADD_FAILURE() << "unexpected pixel data from Pillow for " << path;
        return {};
    }
    image.rgb.assign(r.output.begin() + static_cast<std::ptrdiff_t>(start), r.output.end());
    return image;
}

// Blocks are 6 pixels wide and 5 tall, coloured (x/6 + (y/5) x 3) % 7, so each band of blocks
// shifts three colours. (0,0) is white and (6,0) is black. A 37-pixel row is 111 bytes, which is
// not a multiple of 4.
testimages::Image ColourBlocks(int width, int height) {
    testimages::Image image(width, height);
    const std::uint8_t colours[7][3] = {{255, 255, 255}, {0, 0, 0}, {220, 20, 30}, {20, 160, 40},
                                        {30, 40, 200},  {128, 128, 128}, {250, 220, 10}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* c = colours[(x / 6 + (y / 5) * 3) % 7];
            image.Set(x, y, c[0], c[1], c[2]);
        }
    return image;
}

}  // namespace rendixtest
