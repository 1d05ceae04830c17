// Multi-page TIFF files written page by page: pages appended one at a time
// (rendixAppendImage) come out as the same file as pages written all at
// once, whatever the compression and depth, including a file that becomes a
// BigTIFF part way; the page count reaches every page; a failed page leaves
// nothing behind.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

#include "bmp_reader.h"
#include "format_rules.h"
#include "rendix_support.h"
#include "status.h"
#include "tiff_document.h"

using namespace rendixtest;
using testimages::Image;

namespace {

// The horizontal and vertical resolutions differ, so a file that swapped the two axes would fail
// the resolution checks.
constexpr int kXDpi = 200;
constexpr int kYDpi = 300;

// One page as libtiff reads it back.
struct ReadPage {
    // Left at zero when libtiff lacks the tag, because each TIFFGetField result below is ignored
    // except for SubfileType and PageNumber.
    std::uint32_t width = 0, height = 0;
    // Holds width times height packed values; TIFFGetR, TIFFGetG and TIFFGetB take the channels
    // apart.
    std::vector<std::uint32_t> rgba;  // TIFFReadRGBAImage's pixels, top row first
    std::uint16_t compression = 0, photometric = 0, bits = 0;
    // These record whether the tag was present at all, so a missing tag cannot pass as a zero
    // value.
    bool hasSubfileType = false, hasPageNumber = false;
    std::uint32_t subfileType = 0;
    std::uint16_t pageIndex = 0, pageTotal = 0;
    float xDpi = 0, yDpi = 0;
};

// Walks every directory in file order with a do-while, so a file that opens always yields at least
// one page. Pixels are decoded with stopOnError 0, so a damaged page fails an expectation instead
// of ending the walk.
std::vector<ReadPage> ReadPages(const std::string& path) {
    std::vector<ReadPage> pages;
    // TIFFClose runs on every return path once the open succeeds.
    const std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(TIFFOpen(path.c_str(), "r"), TIFFClose);
    if (!tiff) {
        ADD_FAILURE() << "libtiff cannot open " << path;
        return pages;
    }
    TIFF* t = tiff.get();
    do {
        ReadPage page;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &page.width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &page.height);
        TIFFGetField(t, TIFFTAG_COMPRESSION, &page.compression);
        TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &page.photometric);
        TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &page.bits);
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &page.xDpi);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &page.yDpi);
        page.hasSubfileType = TIFFGetField(t, TIFFTAG_SUBFILETYPE, &page.subfileType) != 0;
        // PageNumber carries two 16-bit values, the page index and the page total, and both are
        // read in one call.
        page.hasPageNumber = TIFFGetField(t, TIFFTAG_PAGENUMBER, &page.pageIndex, &page.pageTotal) != 0;
        // Sized before decoding because TIFFReadRGBAImageOriented writes into the caller's buffer;
        // a zero width or height gives an empty buffer.
        page.rgba.resize(static_cast<std::size_t>(page.width) * page.height);
        EXPECT_TRUE(TIFFReadRGBAImageOriented(t, page.width, page.height, page.rgba.data(), ORIENTATION_TOPLEFT, 0))
            << "page " << pages.size() << " of " << path << " cannot be decoded";
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(t));
    return pages;
}

// The TIFF version in the header: 42 classic, 43 BigTIFF.
int TiffVersion(const std::string& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 4) return 0;
    const auto b = [&](int i) { return static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]); };
    // The first two bytes choose the byte order. For "II*\0" the check is false, so the result is
    // b(3) << 8 | b(2) = 0 << 8 | 42 = 42.
    return bytes.compare(0, 2, "MM") == 0 ? b(2) << 8 | b(3) : b(3) << 8 | b(2);
}

// Every tag of every page as tiffinfo prints it, without where the
// directories lie (which differs between files holding the same pages).
std::string TagListing(const std::string& path) {
    // The path is wrapped in single quotes for the shell so that a temporary path with spaces
    // stays one argument.
    const auto info = RunCommand("tiffinfo '" + path + "'");
    EXPECT_EQ(info.exitCode, 0) << info.output;
    // Only the directory offset lines are removed. Every other tag line must match exactly, so any
    // tag difference between two files shows up as a string mismatch.
    return std::regex_replace(info.output, std::regex("TIFF Directory at offset [^\n]*\n"), "");
}

// Descriptors the process has open: a job leaves none behind.
std::size_t OpenDescriptors() {
    // The directory iterator's own descriptor is counted on every call, so it cancels out when two
    // counts are compared.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

struct DepthCase {
    const char* name;
    int compression;
    int bits;
    bool grey;
};

// GoogleTest uses this overload to print a parameter, so failures show the case name instead of
// raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

// Four pages of different sizes and content.
std::vector<Image> FourPages() {
    std::vector<Image> pages;
    for (unsigned i = 0; i < 4; ++i)
        pages.push_back(testimages::MakePrintedPage(150 + 12 * static_cast<int>(i), 110 + 9 * static_cast<int>(i), i + 1));
    return pages;
}

// The pages through the library's TIFF file directly, with knownBytes
// (what the pages known before the first hold) and bigTiffLimit.
void WriteTiffDocument(const std::vector<std::string>& bmps, rendix::PixelLayout layout, int compression,
                       double knownBytes, double bigTiffLimit, const std::string& output) {
    // This sets the same resolution, quality and compression that Options passes through the job
    // interface, so the direct path and the job path can be compared tag by tag.
    rendix::WriteSettings settings;
    settings.xDpi = kXDpi;
    settings.yDpi = kYDpi;
    settings.quality = 80;
    settings.compression = compression;
    // knownBytes and bigTiffLimit go straight to the document; the tests use them to decide
    // whether the file starts as BigTIFF or switches part way.
    rendix::TiffDocument document(output, true, knownBytes, bigTiffLimit);
    for (const std::string& path : bmps) {
        const auto bmp = rendix::BmpPageSource::OpenFile(path);
        // A failed ASSERT returns from this helper before Finish, so the caller then sees a
        // missing or unfinished file.
        ASSERT_TRUE(bmp);
        document.AddPage(*rendix::ConvertedPage::Create(*bmp, layout), settings);
    }
    document.Finish();
}

class SamePagesEveryWay : public testing::TestWithParam<DepthCase> {
protected:
    // Each pair is an option id and its integer value; the callers pass a null string pointer
    // alongside each value.
    std::vector<std::pair<int, int>> Options() const {
        const DepthCase& c = GetParam();
        return {{RENDIX_OPTION_FORMAT, RENDIX_FORMAT_TIFF}, {RENDIX_OPTION_COMPRESSION, c.compression},
                {RENDIX_OPTION_BITS_PER_PIXEL, c.bits},   {RENDIX_OPTION_GRAYSCALE, c.grey ? 1 : 0},
                {RENDIX_OPTION_X_DPI, kXDpi},             {RENDIX_OPTION_Y_DPI, kYDpi},
                {RENDIX_OPTION_QUALITY, 80}};
    }

    // All pages added, then one run.
    void WriteAllAtOnce(const std::vector<std::string>& bmps, const std::string& output) {
        TestJob job{output, bmps, Options()};
        // With the multi-page flag set, every added image becomes a page of one output file
        // instead of a file of its own.
        job.multiPage = true;
        ASSERT_EQ(RunJob(job), RENDIX_OK);
    }

    // Every page but the last appended, the last added, then the run.
    void WriteAppended(const std::vector<std::string>& bmps, const std::string& output) {
        const int job = rendixCreate();
        ASSERT_GT(job, 0);
        rendixSetOption(job, RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, output.c_str(), 0, 0);
        rendixSetOption(job, RENDIX_OPTION_MULTIPAGE, nullptr, 1, 0);
        for (const auto& [id, value] : Options()) rendixSetOption(job, id, nullptr, value, 0);
        // The loop stops one page short: the last page goes through rendixAddImage, so this one
        // file uses both ways of giving pages.
        for (std::size_t i = 0; i + 1 < bmps.size(); ++i) EXPECT_EQ(rendixAppendImage(job, bmps[i].c_str()), RENDIX_OK);
        rendixAddImage(job, bmps.back().c_str());
        EXPECT_EQ(rendixRun(job), RENDIX_OK);
        rendixRelease(job);
    }

    // The PixelLayout is derived from the parameter's compression, depth and grey flag through the
    // library's own ChooseLayout, so the direct writes encode pages exactly as a job would.
    rendix::PixelLayout Layout() const {
        const DepthCase& c = GetParam();
        rendix::JobRequest request;
        request.compression = c.compression;
        request.bits = c.bits;
        request.grey = c.grey;
        return rendix::ChooseLayout(request);
    }

    void WriteDocument(const std::vector<std::string>& bmps, std::size_t pageCount, double bigTiffLimit,
                       const std::string& output) {
        // Only the first pageCount page files are passed. knownBytes is 0, so the document starts
        // without knowing the size of any page.
        WriteTiffDocument({bmps.begin(), bmps.begin() + static_cast<std::ptrdiff_t>(pageCount)}, Layout(),
                          GetParam().compression, 0, bigTiffLimit, output);
    }

    // The pages through the library's TIFF file directly, with a BigTIFF
    // limit that the bound of the third page takes the file past: the first
    // two are written into a classic file, then copied into the BigTIFF.
    void WriteThroughBigTiffSwitch(const std::vector<std::string>& bmps, const std::vector<Image>& images,
                                   const std::string& output) {
        // The file as the first two pages leave it, from the same pages
        // written alone.
        const std::string twoPages = output + ".two.tif";
        // This first write uses the default limit only to measure how many bytes the two pages
        // take.
        WriteDocument(bmps, 2, rendix::TiffDocument::kBigTiffLimit, twoPages);
        const auto written = static_cast<double>(std::filesystem::file_size(twoPages));
        // The limit is one byte below what the third page's bound would bring the file to. For
        // example, a 50,000-byte two-page file and a 40,000-byte bound give 89,999, which 90,000
        // exceeds, so the third page forces the switch.
        const double limit =
            written + rendix::PageBytesBound(images[2].width, images[2].height, Layout(), GetParam().compression) - 1;
        // The file is rewritten under the new limit to confirm that the switch really comes from
        // the third page and not earlier.
        WriteDocument(bmps, 2, limit, twoPages);
        EXPECT_EQ(TiffVersion(twoPages), 42) << "the first two pages alone stay in a classic file";
        std::filesystem::remove(twoPages);
        WriteDocument(bmps, bmps.size(), limit, output);
    }
};

// The three files are built from the same four BMPs: once through a job run, once appended through
// a job, and once through the document with a mid-file BigTIFF switch. The at-once file serves as
// the reference.
TEST_P(SamePagesEveryWay, AppendedAndSwitchedToBigTiffMatchAllAtOnce) {
    TempDir dir;
    const std::vector<Image> images = FourPages();
    std::vector<std::string> bmps;
    for (std::size_t i = 0; i < images.size(); ++i) bmps.push_back(WriteBmp(dir, "p" + std::to_string(i) + ".bmp", images[i]));
    const std::string atOnce = dir.path + "at_once.tif";
    const std::string appended = dir.path + "appended.tif";
    const std::string switched = dir.path + "switched.tif";
    // The baseline is taken after the BMPs are written, so only the three writes below can change
    // the count.
    const std::size_t descriptors = OpenDescriptors();
    WriteAllAtOnce(bmps, atOnce);
    WriteAppended(bmps, appended);
    WriteThroughBigTiffSwitch(bmps, images, switched);
    EXPECT_EQ(OpenDescriptors(), descriptors);

    EXPECT_EQ(TiffVersion(atOnce), 42);
    EXPECT_EQ(TiffVersion(appended), 42);
    EXPECT_EQ(TiffVersion(switched), 43);
    const std::string tags = TagListing(atOnce);
    EXPECT_EQ(TagListing(appended), tags);
    EXPECT_EQ(TagListing(switched), tags);

    const std::vector<ReadPage> expected = ReadPages(atOnce);
    ASSERT_EQ(expected.size(), images.size());
    // For JPEG the tag must be COMPRESSION_JPEG. For the other cases the first page's value is the
    // expectation, so all pages must agree with each other.
    const std::uint16_t compression = GetParam().compression == RENDIX_TIFF_JPEG ? COMPRESSION_JPEG : expected[0].compression;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        const ReadPage& page = expected[i];
        EXPECT_EQ(page.width, static_cast<std::uint32_t>(images[i].width));
        EXPECT_TRUE(page.hasSubfileType && page.subfileType == FILETYPE_PAGE);
        EXPECT_TRUE(page.hasPageNumber);
        EXPECT_EQ(page.pageIndex, i);
        EXPECT_EQ(page.pageTotal, images.size());
        EXPECT_EQ(page.compression, compression);
        EXPECT_EQ(page.xDpi, kXDpi);
        EXPECT_EQ(page.yDpi, kYDpi);
        // Exact pixels are checked only for lossless 24-bit pages. Grey, palette, 1-bit and JPEG
        // pages do not keep the source RGB exactly.
        if (GetParam().bits == 24 && GetParam().compression != RENDIX_TIFF_JPEG) {
            // Lossless colour: the page's own pixels.
            for (std::size_t p = 0; p < page.rgba.size(); ++p) {
                // The source holds three bytes per pixel in the same top-first row order as the
                // decoded RGBA buffer, so index p addresses the same pixel in both.
                const std::uint8_t* rgb = &images[i].rgb[p * 3];
                const std::uint32_t px = page.rgba[p];
                ASSERT_EQ(TIFFGetR(px) << 16 | TIFFGetG(px) << 8 | TIFFGetB(px),
                          static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]))
                    << "pixel " << p;
            }
        }
    }
    // Both other files must match the reference page by page, including pixels, even for JPEG,
    // because the same encoder settings run over the same input.
    for (const std::string& other : {appended, switched}) {
        SCOPED_TRACE(other);
        const std::vector<ReadPage> pages = ReadPages(other);
        ASSERT_EQ(pages.size(), expected.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            EXPECT_EQ(pages[i].width, expected[i].width);
            EXPECT_EQ(pages[i].height, expected[i].height);
            EXPECT_EQ(pages[i].compression, expected[i].compression);
            EXPECT_EQ(pages[i].photometric, expected[i].photometric);
            EXPECT_EQ(pages[i].bits, expected[i].bits);
            EXPECT_EQ(pages[i].subfileType, expected[i].subfileType);
            EXPECT_EQ(pages[i].pageIndex, expected[i].pageIndex);
            EXPECT_EQ(pages[i].pageTotal, expected[i].pageTotal);
            EXPECT_EQ(pages[i].xDpi, expected[i].xDpi);
            EXPECT_EQ(pages[i].yDpi, expected[i].yDpi);
            // The vectors are compared whole so that a mismatch prints one line instead of one
            // line per pixel.
            EXPECT_TRUE(pages[i].rgba == expected[i].rgba) << "the pixels differ";
        }
    }
}

// Pages that compress badly: noise, and single pixels alternating black and
// white. Large enough that the bound's allowance for tags and strips alone
// cannot cover the growth a wrong factor for the compression would miss.
TEST_P(SamePagesEveryWay, NoPageTakesMoreThanItsBound) {
    TempDir dir;
    // For palettes, noise of 16 colours, which they hold as they are (a
    // palette of noise would take most of the test's time).
    const bool palette = (GetParam().bits == 4 || GetParam().bits == 8) && !GetParam().grey;
    Image noise(800, 600);
    std::uint32_t state = 12345;
    // Each call advances the state with a multiply-add that wraps at 2^32; only the high bits are
    // used below, so the output is fixed for every run.
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int y = 0; y < noise.height; ++y)
        for (int x = 0; x < noise.width; ++x) {
            if (palette) {
                // The top four bits give an index from 0 to 15. For example, index 3 gives the
                // colour (51, 204, 85), since 21 % 16 is 5 and 5 times 17 is 85.
                const auto i = static_cast<std::uint8_t>(next() >> 28);
                noise.Set(x, y, i * 17, 255 - i * 17, (i * 7 % 16) * 17);
            } else {
                // Three separate calls give three independent top bytes for red, green and blue.
                noise.Set(x, y, next() >> 24, next() >> 24, next() >> 24);
            }
        }
    Image checkers(800, 600);
    for (int y = 0; y < checkers.height; ++y)
        for (int x = (y & 1); x < checkers.width; x += 2) checkers.Set(x, y, 0, 0, 0);
    for (const auto& [name, image] : {std::pair{"noise", &noise}, std::pair{"checkers", &checkers}}) {
        SCOPED_TRACE(name);
        const std::string output = dir.path + name + ".tif";
        // Each image is written alone as a one-page file, so the file size includes the header and
        // tags, which the bound must also cover.
        WriteDocument({WriteBmp(dir, std::string(name) + ".bmp", *image)}, 1, rendix::TiffDocument::kBigTiffLimit,
                      output);
        EXPECT_LE(static_cast<double>(std::filesystem::file_size(output)),
                  rendix::PageBytesBound(image->width, image->height, Layout(), GetParam().compression));
    }
}

// Twelve cases cover each compression with the depths it is run at here: the CCITT ones only at 1
// bit, and JPEG only at 24-bit colour and 8-bit grey.
INSTANTIATE_TEST_SUITE_P(
    CompressionsAndDepths, SamePagesEveryWay,
    testing::Values(DepthCase{"None24", RENDIX_TIFF_NONE, 24, false}, DepthCase{"Lzw24", RENDIX_TIFF_LZW, 24, false},
                    DepthCase{"PackBits24", RENDIX_TIFF_PACKBITS, 24, false},
                    DepthCase{"LzwGrey8", RENDIX_TIFF_LZW, 8, true},
                    DepthCase{"PackBitsPalette8", RENDIX_TIFF_PACKBITS, 8, false},
                    DepthCase{"LzwPalette4", RENDIX_TIFF_LZW, 4, false},
                    DepthCase{"CcittRle1", RENDIX_TIFF_CCITT_RLE, 1, false},
                    DepthCase{"CcittG3_1", RENDIX_TIFF_CCITT_G3, 1, false},
                    DepthCase{"CcittG4_1", RENDIX_TIFF_CCITT_G4, 1, false},
                    DepthCase{"PackBits1", RENDIX_TIFF_PACKBITS, 1, false},
                    DepthCase{"Jpeg24", RENDIX_TIFF_JPEG, 24, false},
                    DepthCase{"JpegGrey", RENDIX_TIFF_JPEG, 8, true}),
    [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// A fax document: 40 pages of A4 at 600 dpi in black and white with G4, its
// pages appended one by one as a converter does while the pages are being
// rendered, or all added before the run. The pages' colour pixels would
// pass 4 GB, their fax codes take a few MB: the file stays a classic TIFF,
// which fax programs read.
class FaxDocument : public testing::TestWithParam<bool> {};

TEST_P(FaxDocument, StaysAClassicTiff) {
    // The parameter is true when pages are appended one at a time and false when all 40 are added
    // before the run.
    const bool appended = GetParam();
    TempDir dir;
    Image page(4960, 7016);
    // Lines of words down the page, a rule, a signature-like block.
    for (int line = 0; line < 60; ++line)
        for (int x = 300, word = 0; x < 4500; x += 260 + 90 * (word++ % 5))
            page.Fill(x, 400 + line * 100, x + 200 + 90 * (word % 5), 440 + line * 100, 0, 0, 0);
    page.Fill(300, 6600, 4660, 6608, 0, 0, 0);
    page.Fill(3600, 6700, 4400, 6900, 0, 0, 0);
    // One BMP file serves as every page; each appended or added call reads it again.
    const std::string bmp = WriteBmp(dir, "page.bmp", page, {false, 600, 600});
    const std::string output = dir.path + "fax.tif";
    constexpr int kPages = 40;
    const int job = rendixCreate();
    rendixSetOption(job, RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, output.c_str(), 0, 0);
    rendixSetOption(job, RENDIX_OPTION_MULTIPAGE, nullptr, 1, 0);
    rendixSetOption(job, RENDIX_OPTION_FORMAT, nullptr, RENDIX_FORMAT_TIFF, 0);
    rendixSetOption(job, RENDIX_OPTION_COMPRESSION, nullptr, RENDIX_TIFF_CCITT_G4, 0);
    rendixSetOption(job, RENDIX_OPTION_BITS_PER_PIXEL, nullptr, 1, 0);
    for (int i = 0; i < kPages; ++i) {
        if (appended) {
            // Appending stops at the first refused page; the page number in the message shows how
            // far it got.
            ASSERT_EQ(rendixAppendImage(job, bmp.c_str()), RENDIX_OK) << "page " << i;
        } else {
            rendixAddImage(job, bmp.c_str());
        }
    }
    ASSERT_EQ(rendixRun(job), RENDIX_OK);
    rendixRelease(job);

    EXPECT_EQ(TiffVersion(output), 42);
    // The limit is 20 MB in decimal units, well below the colour size of the pages, so G4 must
    // really have been applied.
    EXPECT_LT(std::filesystem::file_size(output), 20u * 1000 * 1000);
    const std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(TIFFOpen(output.c_str(), "r"), TIFFClose);
    ASSERT_TRUE(tiff);
    // The directory count checks that the file holds every page, not only that the last one is
    // reachable.
    EXPECT_EQ(TIFFNumberOfDirectories(tiff.get()), static_cast<tdir_t>(kPages));
    // The last page is the one most likely to carry wrong numbering or wrong tags after many
    // appends.
    ASSERT_TRUE(TIFFSetDirectory(tiff.get(), kPages - 1));
    std::uint16_t index = 0, total = 0, compression = 0;
    std::uint32_t width = 0;
    TIFFGetField(tiff.get(), TIFFTAG_PAGENUMBER, &index, &total);
    TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    EXPECT_EQ(index, kPages - 1);
    EXPECT_EQ(total, kPages);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(width, 4960u);
}

INSTANTIATE_TEST_SUITE_P(AppendedOrAddedAtOnce, FaxDocument, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Appended" : "AddedAtOnce");
                         });

// Pages all known before the first is written: past the limit uncompressed
// the file is a BigTIFF from the start, else a classic file that holds them
// all without becoming a BigTIFF part way (their uncompressed bounds cover
// what the file really holds).
TEST(KnownPages, AFileIsBigTiffFromTheStartExactlyWhenThePagesPassTheLimit) {
    TempDir dir;
    const std::vector<Image> images = FourPages();
    std::vector<std::string> bmps;
    double knownBytes = 0;
    // The layout is fixed at 24-bit colour and uncompressed, so knownBytes is the sum of the four
    // pages' uncompressed bounds.
    const rendix::PixelLayout layout{24, false};
    for (std::size_t i = 0; i < images.size(); ++i) {
        bmps.push_back(WriteBmp(dir, "p" + std::to_string(i) + ".bmp", images[i]));
        knownBytes += rendix::PageBytesBound(images[i].width, images[i].height, layout, RENDIX_TIFF_NONE);
    }
    struct Case {
        double limit;
        int version;
    };
    // A limit exactly equal to knownBytes stays classic, and one byte less gives a BigTIFF, so the
    // switch happens only when the known bytes strictly exceed the limit.
    for (const Case& c : {Case{knownBytes, 42}, Case{knownBytes - 1, 43}}) {
        SCOPED_TRACE(c.limit);
        const std::string output = dir.path + "out.tif";
        // Each case rewrites the same out.tif path from the start.
        WriteTiffDocument(bmps, layout, RENDIX_TIFF_NONE, knownBytes, c.limit, output);
        EXPECT_EQ(TiffVersion(output), c.version);
        EXPECT_EQ(ReadPages(output).size(), images.size());
    }
}

// PageNumber's two 16-bit values stop at 65535 rather than start again at 0
// after 65535 pages.
TEST(PageNumbers, StopAtTheLargestSixteenBitValue) {
    struct Case {
        int value;
        std::uint16_t stored;
    };
    // Values above 65535 are clamped to 65535, and negative values become 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{65534, 65534}, Case{65535, 65535}, Case{65536, 65535},
                          Case{65537, 65535}, Case{131072, 65535}, Case{INT_MAX, 65535}, Case{-1, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(rendix::PageNumberValue(c.value), c.stored);
    }
    // A page written as the 70 001st.
    TempDir dir;
    const std::string path = dir.path + "page.tif";
    // The file is created empty and readable only by the owner; the writer below takes the
    // descriptor as it is.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const auto bmp = rendix::BmpPageSource::OpenFile(WriteBmp(dir, "page.bmp", ColourBlocks()));
    ASSERT_TRUE(bmp);
    rendix::TiffWriter writer(fd, path, false);
    // The page index is zero-based, so 70000 makes this the 70,001st page; its stored index must
    // be the clamped value.
    writer.AddPage(*rendix::ConvertedPage::Create(*bmp, {1, true}), rendix::WriteSettings{}, 70000);
    writer.Finish();
    const std::vector<ReadPage> pages = ReadPages(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].pageIndex, 65535);
}

// A job for out.tif in dir with LZW compression, as the engine sets one up
// before its first page.
int MultiPageJob(const std::string& output) {
    // The job sets the output path, the multi-page flag, the format and the LZW compression; the
    // other options keep the job's defaults.
    const int job = rendixCreate();
    rendixSetOption(job, RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, output.c_str(), 0, 0);
    rendixSetOption(job, RENDIX_OPTION_MULTIPAGE, nullptr, 1, 0);
    rendixSetOption(job, RENDIX_OPTION_FORMAT, nullptr, RENDIX_FORMAT_TIFF, 0);
    rendixSetOption(job, RENDIX_OPTION_COMPRESSION, nullptr, RENDIX_TIFF_LZW, 0);
    return job;
}

TEST(AppendedPages, PageFilesRemovedAfterEachCallStillMakeTheWholeFile) {
    TempDir dir;
    const std::string output = dir.path + "out.tif";
    const int job = MultiPageJob(output);
    const std::uint8_t colours[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    for (int i = 0; i < 3; ++i) {
        // Every page reuses the name page.bmp and is deleted after its call, so each append must
        // finish reading its image before it returns.
        const std::string page = WriteBmp(dir, "page.bmp", Image(40 + i, 30, colours[i][0], colours[i][1], colours[i][2]));
        ASSERT_EQ(rendixAppendImage(job, page.c_str()), RENDIX_OK);
        std::filesystem::remove(page);
        // Options set after the first page change nothing.
        rendixSetOption(job, RENDIX_OPTION_COMPRESSION, nullptr, RENDIX_TIFF_NONE, 0);
        rendixSetOption(job, RENDIX_OPTION_X_DPI, nullptr, 72, 0);
        // Until the run, the pages are kept somewhere other than the target path.
        EXPECT_FALSE(std::filesystem::exists(output)) << "the file appears before the run ends it";
    }
    ASSERT_EQ(rendixRun(job), RENDIX_OK);
    rendixRelease(job);
    const std::vector<ReadPage> pages = ReadPages(output);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].width, 40u + i);
        EXPECT_EQ(pages[i].compression, COMPRESSION_LZW);
        EXPECT_EQ(pages[i].xDpi, 300);  // the BMP's own resolution
        EXPECT_EQ(pages[i].pageIndex, i);
        EXPECT_EQ(pages[i].pageTotal, 3);
        // Only red and blue are checked: each page's colour differs from the others in at least
        // one of these two channels.
        EXPECT_EQ(TIFFGetR(pages[i].rgba[0]), colours[i][0]);
        EXPECT_EQ(TIFFGetB(pages[i].rgba[0]), colours[i][2]);
    }
    // Only the output remains, so any files the job made along the way are gone after the run.
    EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"out.tif"});
}

TEST(AppendedPages, OnePageAppendedIsMarkedAsPageOneOfOne) {
    TempDir dir;
    const std::string output = dir.path + "out.tif";
    const std::string page = WriteBmp(dir, "page.bmp", ColourBlocks());
    const int job = MultiPageJob(output);
    ASSERT_EQ(rendixAppendImage(job, page.c_str()), RENDIX_OK);
    ASSERT_EQ(rendixRun(job), RENDIX_OK);
    // The pages went into the file that run ended: there is no second one.
    EXPECT_EQ(rendixRun(job), RENDIX_ERROR_OPTIONS);
    EXPECT_EQ(rendixAppendImage(job, page.c_str()), RENDIX_ERROR_OPTIONS);
    rendixRelease(job);
    const std::vector<ReadPage> pages = ReadPages(output);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].hasSubfileType && pages[0].subfileType == FILETYPE_PAGE);
    EXPECT_TRUE(pages[0].hasPageNumber);
    // A single appended page is still numbered 0 of 1, and not left without a total.
    EXPECT_EQ(pages[0].pageIndex, 0);
    EXPECT_EQ(pages[0].pageTotal, 1);
}

TEST(AppendedPages, AFailedPageFailsTheJobAndLeavesTheTargetAsItWas) {
    TempDir dir;
    const std::string output = dir.path + "out.tif";
    // An existing target file checks that a failed job leaves it byte for byte unchanged.
    ASSERT_TRUE(testsupport::WriteFile(output, "earlier file"));
    const std::string good = WriteBmp(dir, "good.bmp", ColourBlocks());
    const std::string bad = dir.path + "bad.bmp";
    // The content starts with the BMP signature but is not a bitmap, so the failure comes from
    // parsing, not from a missing file.
    ASSERT_TRUE(testsupport::WriteFile(bad, "BM not really a bitmap"));
    const std::size_t descriptors = OpenDescriptors();
    const int job = MultiPageJob(output);
    ASSERT_EQ(rendixAppendImage(job, good.c_str()), RENDIX_OK);
    EXPECT_EQ(rendixAppendImage(job, bad.c_str()), RENDIX_ERROR_INPUT);
    // The count is compared right after the failed page while the job is still open, so the job
    // closed the failed page's descriptor without waiting for release.
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // The job writes nothing more.
    EXPECT_EQ(rendixAppendImage(job, good.c_str()), RENDIX_ERROR_INPUT);
    rendixAddImage(job, good.c_str());
    EXPECT_EQ(rendixRun(job), RENDIX_ERROR_INPUT);
    rendixRelease(job);
    EXPECT_EQ(ReadFile(output), "earlier file");
    EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{"bad.bmp", "good.bmp", "out.tif"}));
}

TEST(AppendedPages, AJobReleasedWithoutARunLeavesNothing) {
    TempDir dir;
    const std::string page = WriteBmp(dir, "page.bmp", ColourBlocks());
    const int job = MultiPageJob(dir.path + "out.tif");
    ASSERT_EQ(rendixAppendImage(job, page.c_str()), RENDIX_OK);
    ASSERT_EQ(rendixAppendImage(job, page.c_str()), RENDIX_OK);
    rendixRelease(job);
    // Releasing the job without a run removes whatever the two appends had stored, and out.tif
    // never appears.
    EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"page.bmp"});
}

TEST(AppendedPages, RefusedWhereThereIsNoMultiPageTiffOrNoImage) {
    TempDir dir;
    const std::string page = WriteBmp(dir, "page.bmp", ColourBlocks());
    const std::string output = dir.path + "out.tif";
    struct Case {
        const char* what;
        int format;
        int multiPage;
        bool image;
        int status;
    };
    // A PNG job and a TIFF job without multi-page both reject appending with an options error; a
    // null image path gives an input error.
    for (const Case& c : {Case{"a PNG job", RENDIX_FORMAT_PNG, 1, true, RENDIX_ERROR_OPTIONS},
                          Case{"a TIFF job without the multi-page switch", RENDIX_FORMAT_TIFF, 0, true, RENDIX_ERROR_OPTIONS},
                          Case{"no image path", RENDIX_FORMAT_TIFF, 1, false, RENDIX_ERROR_INPUT}}) {
        SCOPED_TRACE(c.what);
        const int job = rendixCreate();
        rendixSetOption(job, RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, output.c_str(), 0, 0);
        rendixSetOption(job, RENDIX_OPTION_MULTIPAGE, nullptr, c.multiPage, 0);
        rendixSetOption(job, RENDIX_OPTION_FORMAT, nullptr, c.format, 0);
        EXPECT_EQ(rendixAppendImage(job, c.image ? page.c_str() : nullptr), c.status);
        rendixAddImage(job, page.c_str());
        // The run reports the same status as the refused append, even after an image has been
        // added.
        EXPECT_EQ(rendixRun(job), c.status);
        rendixRelease(job);
    }
    // 987654 is used as a handle this test never created.
    EXPECT_EQ(rendixAppendImage(987654, page.c_str()), RENDIX_ERROR_HANDLE);
    // No case wrote out.tif, not even the null-path case, which had a valid TIFF setup.
    EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"page.bmp"});
}

// The page count written into files libtiff made in each layout.
struct LayoutCase {
    // The last character chooses the byte order, and "8" before it chooses BigTIFF; this matches
    // the version field below.
    const char* mode;  // libtiff's: classic or BigTIFF ("8"), little or big endian ("l", "b")
    int version;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.mode; }

class PageCountInPlace : public testing::TestWithParam<LayoutCase> {
protected:
    // A file of pages pages, each numbered (i, 0), as libtiff writes it.
    std::string MakeFile(const TempDir& dir, int pages) {
        // Every file is named pages.tif in the test's own directory.
        const std::string path = dir.path + "pages.tif";
        TIFF* t = TIFFOpen(path.c_str(), GetParam().mode);
        EXPECT_NE(t, nullptr);
        // If the open fails, the path is still returned, so the test goes on and fails on its
        // later checks.
        if (!t) return path;
        for (int i = 0; i < pages; ++i) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8u);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2u);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            // The total is written as 0 so that WritePageCount must be the one that fills it in.
            TIFFSetField(t, TIFFTAG_PAGENUMBER, i, 0);
            std::uint8_t row[8] = {};
            TIFFWriteScanline(t, row, 0, 0);
            TIFFWriteScanline(t, row, 1, 0);
            // Each TIFFWriteDirectory ends one page and starts the next directory.
            TIFFWriteDirectory(t);
        }
        TIFFClose(t);
        return path;
    }

    // Points the first directory's link to the next one back at itself.
    void LoopFirstDirectory(const std::string& path) {
        // The byte order comes from the last character of the mode, and the width of the header
        // fields comes from the version.
        const bool bigEndian = GetParam().mode[std::strlen(GetParam().mode) - 1] == 'b';
        const bool big = GetParam().version == 43;
        std::string bytes = ReadFile(path);
        // This reads size bytes at the given offset as an unsigned integer in the file's byte
        // order.
        const auto number = [&](std::size_t at, int size) {
            std::uint64_t value = 0;
            for (int i = 0; i < size; ++i)
                value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(bigEndian ? i : size - 1 - i)));
            return value;
        };
        // The header keeps the first directory's offset at byte 4 in a classic file (4 bytes) and
        // at byte 8 in a BigTIFF (8 bytes).
        const std::uint64_t first = number(big ? 8 : 4, big ? 8 : 4);
        const std::uint64_t entries = number(first, big ? 8 : 2);
        // The link follows the entry count and the entries. For a classic file whose first
        // directory sits at 16 with 10 entries, the link is at 16 + 2 + 120 = 138.
        const std::size_t link = first + (big ? 8 : 2) + entries * (big ? 20 : 12);
        for (int i = 0; i < (big ? 8 : 4); ++i) {
            // In a big-endian classic file, i = 0 gives shift 24, so the most significant byte is
            // written first.
            const int shift = 8 * (bigEndian ? (big ? 7 : 3) - i : i);
            bytes.at(link + static_cast<std::size_t>(i)) = static_cast<char>((first >> shift) & 0xFF);
        }
        ASSERT_TRUE(testsupport::WriteFile(path, bytes));
    }

    // Only EncodeError is turned into a status, and a file that cannot be opened reports an
    // internal error; the descriptor is closed on both paths.
    static int StatusOfNumbering(const std::string& path, int pageCount) {
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0) return RENDIX_ERROR_INTERNAL;
        int status = RENDIX_OK;
        try {
            rendix::WritePageCount(fd, pageCount);
        } catch (const rendix::EncodeError& e) {
            status = e.status;
        }
        ::close(fd);
        return status;
    }
};

TEST_P(PageCountInPlace, EveryPageGetsTheTotal) {
    TempDir dir;
    const std::string path = MakeFile(dir, 3);
    ASSERT_EQ(TiffVersion(path), GetParam().version);
    // Three pages were written and the total given is 3, so the numbering must succeed and keep
    // each page's own index.
    ASSERT_EQ(StatusOfNumbering(path, 3), RENDIX_OK);
    const std::vector<ReadPage> pages = ReadPages(path);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i].pageIndex, i);
        EXPECT_EQ(pages[i].pageTotal, 3);
    }
}

TEST_P(PageCountInPlace, AFileThatDoesNotHoldThePagesWrittenFails) {
    TempDir dir;
    const std::string path = MakeFile(dir, 3);
    // A total that does not match the number of directories, whether fewer or more, is refused
    // with a write error.
    EXPECT_EQ(StatusOfNumbering(path, 2), RENDIX_ERROR_WRITE);
    EXPECT_EQ(StatusOfNumbering(path, 4), RENDIX_ERROR_WRITE);
    LoopFirstDirectory(path);
    // A chain that points back to its first directory must end in a write error instead of looping
    // forever.
    EXPECT_EQ(StatusOfNumbering(path, 3), RENDIX_ERROR_WRITE);
    // Cut inside its last directory: libtiff writes each directory after
    // the page's data, so the file ends with one.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 6);
    // Removing the last six bytes leaves the final directory incomplete.
    EXPECT_EQ(StatusOfNumbering(path, 3), RENDIX_ERROR_WRITE);
    ASSERT_TRUE(testsupport::WriteFile(path, "not a TIFF file at all"));
    // Content with no TIFF header must be refused in the same way.
    EXPECT_EQ(StatusOfNumbering(path, 3), RENDIX_ERROR_WRITE);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PageCountInPlace,
                         testing::Values(LayoutCase{"wl", 42}, LayoutCase{"wb", 42}, LayoutCase{"w8l", 43},
                                         LayoutCase{"w8b", 43}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             // Test names combine the version and the byte order, for example
                             // BigTiffBigEndian for w8b.
                             return std::string(info.param.version == 43 ? "BigTiff" : "Classic") +
                                    (info.param.mode[std::strlen(info.param.mode) - 1] == 'b' ? "BigEndian" : "LittleEndian");
                         });

}  // namespace
