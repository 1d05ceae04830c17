// Bad inputs, failed jobs and the handle table: a failed job leaves no file
// behind and never touches an existing one; jobs run safely in parallel.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "rendix_support.h"

using namespace rendixtest;
using testimages::Image;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes v little-endian into four bytes starting at at. b must already hold at + 4 bytes.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// name labels the case in SCOPED_TRACE. spoil edits a fresh copy of the valid BMP bytes.
struct Malformed {
    const char* name;
    std::function<void(Bytes&)> spoil;
};

TEST(MalformedInput, FailsCleanlyAndKeepsTheExistingOutput) {
    const Bytes good = testimages::EncodeBmp24(ColourBlocks(37, 23));
    // Offsets follow the BMP layout: 0 holds the 'BM' signature, 10 the pixel-data offset, 14 the
    // info-header size, 18 the width, 22 the height, 26 the planes, 28 the bits per pixel and 30
    // the compression.
    const Malformed cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"header only", [](Bytes& b) { b.resize(20); }},
        {"not BM", [](Bytes& b) { b[0] = 'X'; }},
        {"8 bits per pixel", [](Bytes& b) { b[28] = 8; }},
        {"32 bits per pixel", [](Bytes& b) { b[28] = 32; }},
        {"RLE compressed", [](Bytes& b) { Put32(b, 30, 1); }},
        {"two planes", [](Bytes& b) { b[26] = 2; }},
        {"zero width", [](Bytes& b) { Put32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-37)); }},
        {"zero height", [](Bytes& b) { Put32(b, 22, 0); }},
        {"most negative height", [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
        {"huge size, little data", [](Bytes& b) { Put32(b, 18, 100000), Put32(b, 22, 100000); }},
        {"width overflowing the stride", [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
        {"core header", [](Bytes& b) { Put32(b, 14, 12); }},
        {"unknown header size", [](Bytes& b) { Put32(b, 14, 64); }},
        {"pixels beyond the end", [](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); }},
        {"pixels inside the header", [](Bytes& b) { Put32(b, 10, 20); }},
        {"truncated last row", [](Bytes& b) { b.resize(b.size() - 10); }},
    };
    TempDir dir;
    const std::string output = dir.path + "out.png";
    // A stale output file is written once. Every case must then fail with an input error and leave
    // its content unchanged.
    const std::string previous = "an existing file that must survive";
    testimages::WriteFile(output, Bytes(previous.begin(), previous.end()));
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the good bytes, so the spoilings never combine.
        Bytes bytes = good;
        c.spoil(bytes);
        const std::string input = dir.path + "bad.bmp";
        ASSERT_TRUE(testimages::WriteFile(input, bytes));
        EXPECT_EQ(RunJob({output, {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG}}}), RENDIX_ERROR_INPUT);
        EXPECT_EQ(ReadFile(output), previous);
        // Exactly two names must remain, so a failed job leaves no temporary or partial file in
        // the folder.
        EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{"bad.bmp", "out.png"}));
    }
}

TEST(MalformedInput, MissingFilesAndFoldersAreRefused) {
    TempDir dir;
    // Three inputs are refused: a missing file, the folder itself and an empty path. dir.path ends
    // in '/', so one character is cut to name the folder.
    const std::string folder = dir.path.substr(0, dir.path.size() - 1);  // without its final '/'
    for (const std::string& input : {dir.path + "missing.bmp", folder, std::string()}) {
        EXPECT_EQ(RunJob({dir.path + "out.tif", {input}, {}}), RENDIX_ERROR_INPUT) << input;
    }
    // Not even out.tif may appear, because each job has no output format and fails on input.
    EXPECT_TRUE(SortedNames(dir.path).empty());
}

// A later page that cannot be read fails the whole multi-page file.
TEST(MalformedInput, BadPageFailsTheWholeMultiPageFile) {
    // The bad file is only the two signature bytes. Two good pages come before it, so pages
    // already encoded must be discarded too.
    TempDir dir;
    const std::string good = WriteBmp(dir, "good.bmp", ColourBlocks());
    const std::string bad = dir.path + "bad.bmp";
    testimages::WriteFile(bad, {'B', 'M'});
    TestJob job{dir.path + "all.tif", {good, good, bad}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF}}};
    job.multiPage = true;
    EXPECT_EQ(RunJob(job), RENDIX_ERROR_INPUT);
    // No all.tif may exist after the failure.
    EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{"bad.bmp", "good.bmp"}));
}

TEST(Output, ReplacesAnExistingFileWhole) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", ColourBlocks());
    const std::string output = dir.path + "out.bmp";
    // The old file is 64 KiB of 0xAB. A write that kept its length would leave those bytes after
    // the new data.
    testimages::WriteFile(output, Bytes(1 << 16, 0xAB));  // longer than the new file
    ASSERT_EQ(RunJob({output, {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_BMP}}}), RENDIX_OK);
    // Decoded pixels must equal the source exactly, since 24-bit BMP is lossless.
    EXPECT_EQ(Decode(output, RENDIX_FORMAT_BMP).rgb, ColourBlocks().rgb);
    EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{"out.bmp", "page.bmp"}));
}

// The temporary file beside the output must fit where the output's name fits.
TEST(Output, LongestFileNamesAreWritten) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", ColourBlocks());
    // 251 + 4 = 255 characters, the usual per-name limit on common filesystems.
    const std::string name = std::string(251, 'n') + ".png";
    ASSERT_EQ(RunJob({dir.path + name, {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG}}}), RENDIX_OK);
    EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{name, "page.bmp"}));
}

TEST(Output, JobsThatCannotWriteFailWithTheirStatus) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", ColourBlocks());
    struct Case {
        const char* name;
        TestJob job;
        int status;
    };
    // Each case fails with its own status. The folder must afterwards hold only the input.
    const Case cases[] = {
        {"missing folder", {dir.path + "no/such/out.png", {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_PNG}}},
         RENDIX_ERROR_WRITE},
        {"path is a folder", {dir.path, {input}, {}}, RENDIX_ERROR_WRITE},
        {"no output path", {"", {input}, {}}, RENDIX_ERROR_NO_OUTPUT},
        {"no image", {dir.path + "out.png", {}, {}}, RENDIX_ERROR_NO_IMAGE},
        {"unknown format", {dir.path + "out.x", {input}, {{RENDIX_OPTION_FORMAT, 9}}}, RENDIX_ERROR_OPTIONS},
        {"unknown depth", {dir.path + "out.png", {input}, {{RENDIX_OPTION_BITS_PER_PIXEL, 16}}}, RENDIX_ERROR_OPTIONS},
        {"unknown TIFF compression",
         {dir.path + "out.tif", {input}, {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF}, {RENDIX_OPTION_COMPRESSION, 7}}},
         RENDIX_ERROR_OPTIONS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunJob(c.job), c.status) << c.name;
        EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"page.bmp"}) << c.name;
    }
}

// 0, -1 and 999999 are never issued by rendixCreate. Every call on them must be a no-op, with run
// reporting RENDIX_ERROR_HANDLE.
TEST(Handles, UnknownAndReleasedHandlesAreHarmless) {
    TempDir dir;
    const std::string input = WriteBmp(dir, "page.bmp", ColourBlocks());
    for (int handle : {0, -1, 999999}) {
        rendixAddImage(handle, input.c_str());
        rendixSetOption(handle, RENDIX_OPTION_OUTPUT_PATH, (dir.path + "x.png").c_str(), 0, 0);
        EXPECT_EQ(rendixRun(handle), RENDIX_ERROR_HANDLE);
        rendixRelease(handle);
    }
    const int job = rendixCreate();
    ASSERT_GT(job, 0);
    // A null output path, unknown option ids and a null image must all be ignored. The job then
    // still has no output, so run reports RENDIX_ERROR_NO_OUTPUT.
    rendixSetOption(job, RENDIX_OPTION_OUTPUT_PATH, nullptr, 0, 0);
    rendixSetOption(job, 3, "ignored", 5, 0);  // unknown ids are ignored
    rendixSetOption(job, 99, nullptr, 5, 0);
    rendixAddImage(job, nullptr);
    EXPECT_EQ(rendixRun(job), RENDIX_ERROR_NO_OUTPUT);
    rendixRelease(job);
    // After release the handle is stale. Running it reports a handle error, and a second release
    // is harmless.
    EXPECT_EQ(rendixRun(job), RENDIX_ERROR_HANDLE);
    rendixRelease(job);
    EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"page.bmp"});
}

// 8 threads run 6 jobs each, 48 in all. The set keeps every handle seen, so a handle reused after
// release, even by another thread, counts as a failure.
TEST(Handles, JobsRunInParallelFromManyThreads) {
    TempDir dir;
    const Image source = ColourBlocks();
    const std::string input = WriteBmp(dir, "page.bmp", source);
    const int formats[] = {RENDIX_FORMAT_BMP, RENDIX_FORMAT_PNG, RENDIX_FORMAT_GIF, RENDIX_FORMAT_TIFF, RENDIX_FORMAT_PCX};
    constexpr int kThreads = 8, kJobs = 6;
    std::atomic<int> failures{0};
    std::mutex handlesMutex;
    std::set<int> handles;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int j = 0; j < kJobs; ++j) {
                const int job = rendixCreate();
                {
                    std::lock_guard<std::mutex> lock(handlesMutex);
                    // The shared set is guarded by its own mutex; failures is atomic.
                    if (job <= 0 || !handles.insert(job).second) ++failures;
                }
                // The names carry no extension, so the format comes only from the option.
                const std::string out = dir.path + "out" + std::to_string(t) + "_" + std::to_string(j);
                rendixSetOption(job, RENDIX_OPTION_OUTPUT_PATH, out.c_str(), 0, 0);
                rendixAddImage(job, input.c_str());
                // The format cycles over the five entries by (t + j) % 5, and the depth alternates
                // between 8 and 24 by parity.
                rendixSetOption(job, RENDIX_OPTION_FORMAT, nullptr, formats[(t + j) % 5], 0);
                rendixSetOption(job, RENDIX_OPTION_BITS_PER_PIXEL, nullptr, (t + j) % 2 ? 8 : 24, 0);
                if (rendixRun(job) != RENDIX_OK) ++failures;
                rendixRelease(job);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    // Spot-check outputs of every format: all hold the page exactly.
    for (int t = 0; t < 5; ++t) {
        const std::string out = dir.path + "out" + std::to_string(t) + "_0";
        EXPECT_EQ(Decode(out, formats[t % 5]).rgb, source.rgb) << out;
    }
}

}  // namespace
