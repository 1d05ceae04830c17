#include "job.h"

#include <cmath>
#include <memory>
#include <new>

#include "bmp_reader.h"
#include "pages_ahead.h"
#include "platform/file_io.h"
#include "resample.h"
#include "status.h"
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

}  // namespace

void Job::SetOption(int id, const char* text, int value) {
    switch (id) {
        case RENDIX_OPTION_OUTPUT_PATH:
        case RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH: outputPath_ = text ? text : ""; break;
        case RENDIX_OPTION_FORMAT: request_.format = value; break;
        case RENDIX_OPTION_BITS_PER_PIXEL: request_.bits = value; break;
        case RENDIX_OPTION_X_DPI: xDpi_ = value; break;
        case RENDIX_OPTION_Y_DPI: yDpi_ = value; break;
        case RENDIX_OPTION_QUALITY: quality_ = value; break;
        case RENDIX_OPTION_COMPRESSION: request_.compression = value; break;
        case RENDIX_OPTION_MULTIPAGE: multiPage_ = value != 0; break;
        case RENDIX_OPTION_GRAYSCALE: request_.grey = value != 0; break;
        case RENDIX_OPTION_WIDTH: width_ = value; break;
        case RENDIX_OPTION_HEIGHT: height_ = value; break;
        default: break;
    }
}

void Job::AddImage(const char* path) { images_.emplace_back(path ? path : ""); }

int Job::Run() {
    try {
        Write();
        return RENDIX_OK;
    } catch (const EncodeError& e) {
        return e.status;
    } catch (const std::bad_alloc&) {
        return RENDIX_ERROR_MEMORY;
    } catch (...) {
        return RENDIX_ERROR_INTERNAL;
    }
}

void Job::Write() {
    if (outputPath_.empty()) Fail(RENDIX_ERROR_NO_OUTPUT, "no output path");
    if (images_.empty()) Fail(RENDIX_ERROR_NO_IMAGE, "no image");
    const PixelLayout layout = ChooseLayout(request_);
    const bool tiff = request_.format == RENDIX_FORMAT_TIFF;
    // Several images make pages of one file: a multi-page TIFF job only.
    if (images_.size() > 1 && !(tiff && multiPage_)) Fail(RENDIX_ERROR_OPTIONS, "several images need a multi-page TIFF");

    const auto open = [&](const std::string& path) {
        OpenedPage page;
        page.bmp = BmpPageSource::OpenFile(path);
        if (!page.bmp) Fail(RENDIX_ERROR_INPUT, "not a readable 24-bit BMP image");
        const PageSource& bmp = *page.bmp;
        page.xDpi = ChosenDpi(xDpi_, bmp.XDpi());
        page.yDpi = ChosenDpi(yDpi_, bmp.YDpi());
        // A custom size scales the page to that printed size at the written
        // resolution.
        const int w = SidePixels(width_, page.xDpi, bmp.Width());
        const int h = SidePixels(height_, page.yDpi, bmp.Height());
        if (w != bmp.Width() || h != bmp.Height()) page.resampled = Resample(bmp, w, h);
        return page;
    };
    WriteSettings settings;
    settings.quality = quality_ < 1 ? 1 : quality_ > 100 ? 100 : quality_;
    settings.compression = request_.compression;

    auto output = platform::AtomicOutputFile::Create(outputPath_);
    if (!output) Fail(RENDIX_ERROR_WRITE, "cannot create the output file");

    if (tiff) {
        // Classic TIFF offsets end at 4 GB; pages that could pass that
        // uncompressed go into a BigTIFF file.
        double rawBytes = 0;
        for (const std::string& path : images_) {
            auto bmp = BmpPageSource::OpenFile(path);
            if (!bmp) Fail(RENDIX_ERROR_INPUT, "not a readable 24-bit BMP image");
            const double w = SidePixels(width_, ChosenDpi(xDpi_, bmp->XDpi()), bmp->Width());
            const double h = SidePixels(height_, ChosenDpi(yDpi_, bmp->YDpi()), bmp->Height());
            rawBytes += w * h * 3;
        }
        TiffWriter writer(output->DetachDescriptor(), outputPath_, rawBytes > 3.5e9);
        const int count = static_cast<int>(images_.size());
        const auto prepare = [&](int i) {
            auto page = std::make_shared<OpenedPage>(open(images_[static_cast<std::size_t>(i)]));
            PreparedPage prepared;
            prepared.pixels = ConvertedPage::Create(page->Pixels(), layout);
            prepared.xDpi = page->xDpi;
            prepared.yDpi = page->yDpi;
            prepared.keepAlive = std::move(page);
            return prepared;
        };
        const auto add = [&](const ConvertedPage& pixels, double xDpi, double yDpi, int i) {
            settings.xDpi = xDpi;
            settings.yDpi = yDpi;
            writer.AddPage(pixels, settings, i, count);
        };
        if (count == 1) {
            const PreparedPage page = prepare(0);
            add(*page.pixels, page.xDpi, page.yDpi, 0);
        } else {
            // The next rows and pages are read and converted while these are
            // compressed; pages are still written in order.
            PagesAhead pages(count, prepare);
            for (int i = 0; i < count; ++i) {
                const PagesAhead::Page page = pages.Next();
                add(*page.pixels, page.xDpi, page.yDpi, i);
            }
        }
        writer.Finish();
    } else {
        const OpenedPage page = open(images_.front());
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
    }
    if (output->Keep() != 0) Fail(RENDIX_ERROR_WRITE, "cannot write the output file");
}

}  // namespace rendix
