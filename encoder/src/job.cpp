#include "job.h"

#include <cmath>
#include <memory>
#include <new>

#include "bmp_reader.h"
#include "pages_ahead.h"
#include "platform/file_io.h"
#include "resample.h"
#include "status.h"
#include "tiff_document.h"
#include "writers.h"

namespace rendix {
namespace {

constexpr double kDefaultDpi = 150;

// A page opened for writing: the BMP file, resampled when a custom size asks.
struct OpenedPage {
    std::unique_ptr<PageSource> bmp;
    std::unique_ptr<PageSource> resampled;
    double xDpi = kDefaultDpi;
    double yDpi = kDefaultDpi;
    const PageSource& Pixels() const { return resampled ? *resampled : *bmp; }
};

double ChosenDpi(int option, double stored) {
    if (option > 0) return option;
    if (stored >= 1) return std::round(stored);
    return kDefaultDpi;
}

// One side of the written image: the custom size (points) at the written
// resolution when one is set, else the page's own pixels.
int SidePixels(int customPoints, double dpi, int pagePixels) {
    if (customPoints <= 0) return pagePixels;
    const double pixels = CustomPixels(customPoints, dpi);
    if (pixels < 1 || pixels > kMaxCustomSide) Fail(RENDIX_ERROR_OPTIONS, "custom size out of range");
    return static_cast<int>(pixels);
}

std::unique_ptr<PageSource> OpenBmp(const std::string& path) {
    auto bmp = BmpPageSource::OpenFile(path);
    if (!bmp) Fail(RENDIX_ERROR_INPUT, "not a readable 24-bit BMP image");
    return bmp;
}

OpenedPage OpenPage(const std::string& path, const PageShape& shape) {
    OpenedPage page;
    page.bmp = OpenBmp(path);
    const PageSource& bmp = *page.bmp;
    page.xDpi = ChosenDpi(shape.xDpi, bmp.XDpi());
    page.yDpi = ChosenDpi(shape.yDpi, bmp.YDpi());
    // A custom size scales the page to that printed size at the written
    // resolution.
    const int w = SidePixels(shape.width, page.xDpi, bmp.Width());
    const int h = SidePixels(shape.height, page.yDpi, bmp.Height());
    if (w != bmp.Width() || h != bmp.Height()) page.resampled = Resample(bmp, w, h);
    return page;
}

// Opens and converts a page for PagesAhead.
PreparedPage PreparePage(const std::string& path, const PageShape& shape, PixelLayout layout) {
    auto page = std::make_shared<OpenedPage>(OpenPage(path, shape));
    PreparedPage prepared;
    prepared.pixels = ConvertedPage::Create(page->Pixels(), layout);
    prepared.xDpi = page->xDpi;
    prepared.yDpi = page->yDpi;
    prepared.keepAlive = std::move(page);
    return prepared;
}

// Runs step, turning what it throws into a RendixStatus.
template <typename Step>
int StatusOf(Step step) {
    try {
        step();
        return RENDIX_OK;
    } catch (const EncodeError& e) {
        return e.status;
    } catch (const std::bad_alloc&) {
        return RENDIX_ERROR_MEMORY;
    } catch (...) {
        return RENDIX_ERROR_INTERNAL;
    }
}

}  // namespace

Job::Job() = default;
Job::~Job() = default;

void Job::SetOption(int id, const char* text, int value) {
    // The appended pages' file is written with the options of its first page.
    if (appending_) return;
    switch (id) {
        case RENDIX_OPTION_OUTPUT_PATH:
        case RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH: outputPath_ = text ? text : ""; break;
        case RENDIX_OPTION_FORMAT: request_.format = value; break;
        case RENDIX_OPTION_BITS_PER_PIXEL: request_.bits = value; break;
        case RENDIX_OPTION_X_DPI: shape_.xDpi = value; break;
        case RENDIX_OPTION_Y_DPI: shape_.yDpi = value; break;
        case RENDIX_OPTION_QUALITY: quality_ = value; break;
        case RENDIX_OPTION_COMPRESSION: request_.compression = value; break;
        case RENDIX_OPTION_MULTIPAGE: multiPage_ = value != 0; break;
        case RENDIX_OPTION_GRAYSCALE: request_.grey = value != 0; break;
        case RENDIX_OPTION_WIDTH: shape_.width = value; break;
        case RENDIX_OPTION_HEIGHT: shape_.height = value; break;
        default: break;
    }
}

void Job::AddImage(const char* path) { images_.emplace_back(path ? path : ""); }

int Job::AppendImage(const char* path) {
    if (appendFailure_ != RENDIX_OK) return appendFailure_;
    appendFailure_ = StatusOf([&] { Append(path); });
    // A failed page leaves the file unfinished: it is removed, and the job
    // writes nothing more.
    if (appendFailure_ != RENDIX_OK) appended_.reset();
    return appendFailure_;
}

void Job::Append(const char* path) {
    if (ended_) Fail(RENDIX_ERROR_OPTIONS, "the appended pages' file was already ended");
    if (request_.format != RENDIX_FORMAT_TIFF || !multiPage_) Fail(RENDIX_ERROR_OPTIONS, "pages are appended to a multi-page TIFF only");
    if (outputPath_.empty()) Fail(RENDIX_ERROR_NO_OUTPUT, "no output path");
    if (!path) Fail(RENDIX_ERROR_INPUT, "no image");
    appending_ = true;
    const PixelLayout layout = ChooseLayout(request_);
    const std::string image = path;
    // The page's next rows are read and converted while these are compressed.
    PagesAhead ahead(1, [&](int) { return PreparePage(image, shape_, layout); });
    const PagesAhead::Page page = ahead.Next();
    if (!appended_) appended_ = std::make_unique<TiffDocument>(outputPath_, true, false);
    WriteSettings settings = CommonSettings();
    settings.xDpi = page.xDpi;
    settings.yDpi = page.yDpi;
    appended_->AddPage(*page.pixels, settings);
}

int Job::Run() {
    if (appendFailure_ != RENDIX_OK) return appendFailure_;
    if (ended_) return RENDIX_ERROR_OPTIONS;
    const int status = StatusOf([&] { Write(); });
    if (appending_) {
        // The appended pages were written once, into the file this run ended
        // or removed.
        appended_.reset();
        if (status == RENDIX_OK) ended_ = true;
        else appendFailure_ = status;
    }
    return status;
}

void Job::Write() {
    if (outputPath_.empty()) Fail(RENDIX_ERROR_NO_OUTPUT, "no output path");
    if (images_.empty() && !appended_) Fail(RENDIX_ERROR_NO_IMAGE, "no image");
    const PixelLayout layout = ChooseLayout(request_);
    const bool tiff = request_.format == RENDIX_FORMAT_TIFF;
    // Several images make pages of one file: a multi-page TIFF job only.
    if (images_.size() > 1 && !(tiff && multiPage_)) Fail(RENDIX_ERROR_OPTIONS, "several images need a multi-page TIFF");

    if (tiff) {
        WriteTiff(layout);
        return;
    }

    auto output = platform::AtomicOutputFile::Create(outputPath_);
    if (!output) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");
    const OpenedPage page = OpenPage(images_.front(), shape_);
    WriteSettings settings = CommonSettings();
    settings.xDpi = page.xDpi;
    settings.yDpi = page.yDpi;
    const auto converted = ConvertedPage::Create(page.Pixels(), layout);
    std::FILE* stream = output->Stream();
    if (!stream) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");
    switch (request_.format) {
        case RENDIX_FORMAT_BMP: WriteBmp(*converted, settings, stream); break;
        case RENDIX_FORMAT_EMF: WriteEmf(*converted, settings, stream); break;
        case RENDIX_FORMAT_WMF: WriteWmf(*converted, settings, stream); break;
        case RENDIX_FORMAT_JPEG: WriteJpeg(*converted, settings, stream); break;
        case RENDIX_FORMAT_PNG: WritePng(*converted, settings, stream); break;
        case RENDIX_FORMAT_GIF: WriteGif(*converted, settings, stream); break;
        case RENDIX_FORMAT_PCX: WritePcx(*converted, settings, stream); break;
        default: Fail(RENDIX_ERROR_OPTIONS, "unknown format");
    }
    if (output->Keep() != 0) Fail(RENDIX_ERROR_WRITE, "cannot write the output file");
}

WriteSettings Job::CommonSettings() const {
    WriteSettings settings;
    settings.quality = quality_ < 1 ? 1 : quality_ > 100 ? 100 : quality_;
    settings.compression = request_.compression;
    return settings;
}

void Job::WriteTiff(PixelLayout layout) {
    // The added images follow the appended pages, in the same file.
    std::unique_ptr<TiffDocument> document = std::move(appended_);
    if (!document) {
        // All pages are known: the file is a BigTIFF from the start when
        // they pass the limit uncompressed.
        double knownBytes = 0;
        for (const std::string& path : images_) {
            const auto bmp = OpenBmp(path);
            const int w = SidePixels(shape_.width, ChosenDpi(shape_.xDpi, bmp->XDpi()), bmp->Width());
            const int h = SidePixels(shape_.height, ChosenDpi(shape_.yDpi, bmp->YDpi()), bmp->Height());
            knownBytes += PageBytesBound(w, h, layout, RENDIX_TIFF_NONE);
        }
        document = std::make_unique<TiffDocument>(outputPath_, images_.size() > 1, knownBytes);
    }
    const int count = static_cast<int>(images_.size());
    const auto prepare = [&](int i) { return PreparePage(images_[static_cast<std::size_t>(i)], shape_, layout); };
    const auto add = [&](const ConvertedPage& pixels, double xDpi, double yDpi) {
        WriteSettings settings = CommonSettings();
        settings.xDpi = xDpi;
        settings.yDpi = yDpi;
        document->AddPage(pixels, settings);
    };
    if (count == 1) {
        const PreparedPage page = prepare(0);
        add(*page.pixels, page.xDpi, page.yDpi);
    } else if (count > 1) {
        // The next rows and pages are read and converted while these are
        // compressed; pages are still written in order.
        PagesAhead pages(count, prepare);
        for (int i = 0; i < count; ++i) {
            const PagesAhead::Page page = pages.Next();
            add(*page.pixels, page.xDpi, page.yDpi);
        }
    }
    document->Finish();
}

}  // namespace rendix
