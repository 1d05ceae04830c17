/*
 * Writes TIFF pages through libtiff. A TiffWriter holds one open TIFF handle. AddPage sets a
 * page's tags, writes its rows as scanlines and ends the page's directory. CopyPages reads an
 * already written file back and replays each directory's tags and raw compressed strips into this
 * writer, so the pages move to another file without being decoded again. Finish flushes and closes
 * the handle. Failures raise through Fail, and libtiff's own messages are silenced per handle.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "platform/file_io.h"
#include "writers.h"

namespace rendix {
namespace {

// Errors are seen through the results of the calls; keep libtiff quiet and
// leave the process-wide handlers alone.
int IgnoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// An unknown code reaches Fail rather than returning a value, so no tag is set for a page with a
// bad compression choice.
std::uint16_t Compression(int code) {
    switch (code) {
        case RENDIX_TIFF_NONE: return COMPRESSION_NONE;
        case RENDIX_TIFF_LZW: return COMPRESSION_LZW;
        case RENDIX_TIFF_PACKBITS: return COMPRESSION_PACKBITS;
        case RENDIX_TIFF_CCITT_RLE: return COMPRESSION_CCITTRLE;
        case RENDIX_TIFF_CCITT_G3: return COMPRESSION_CCITTFAX3;
        case RENDIX_TIFF_CCITT_G4: return COMPRESSION_CCITTFAX4;
        case RENDIX_TIFF_JPEG: return COMPRESSION_JPEG;
    }
    Fail(RENDIX_ERROR_OPTIONS, "unknown TIFF compression");
}


// Opens the file on descriptor (taken over: closed on failure too) with
// libtiff's messages silenced.
TIFF* OpenQuietly(int descriptor, const std::string& name, const char* mode) {
    // The options object is freed on every path by the unique_ptr. The descriptor is closed by
    // hand before each Fail because this function has taken it over.
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                                   TIFFOpenOptionsFree);
    if (!options) {
        platform::CloseDescriptor(descriptor);
        Fail(RENDIX_ERROR_MEMORY, "out of memory");
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), IgnoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreMessage, nullptr);
    // The mode "w8" opens a BigTIFF with 64-bit offsets, "w" opens a classic file, and "rc" reads
    // a file with its strips left as stored.
    TIFF* tiff = TIFFFdOpenExt(descriptor, name.c_str(), mode, options.get());
    if (!tiff) {
        platform::CloseDescriptor(descriptor);
        Fail(RENDIX_ERROR_WRITE, "cannot open the TIFF file");
    }
    return tiff;
}

// Copies one tag of type T (count values) when the page has it.
template <typename T, int count = 1>
void CopyTag(TIFF* from, TIFF* to, std::uint32_t tag) {
    // Two-valued tags such as PageNumber and YCbCrSubsampling go through TIFFGetField and
    // TIFFSetField as two separate arguments, hence the second branch. A tag the page lacks is
    // skipped; only a failed set fails.
    T values[count] = {};
    if constexpr (count == 1) {
        if (TIFFGetField(from, tag, &values[0]) && !TIFFSetField(to, tag, values[0]))
            Fail(RENDIX_ERROR_WRITE, "cannot copy a TIFF tag");
    } else {
        if (TIFFGetField(from, tag, &values[0], &values[1]) && !TIFFSetField(to, tag, values[0], values[1]))
            Fail(RENDIX_ERROR_WRITE, "cannot copy a TIFF tag");
    }
}

// Every tag AddPage writes, and those libtiff's codecs add, for the current
// page of from. The compression comes before the codecs' own tags, the
// sample layout before the colour map.
void CopyPageTags(TIFF* from, TIFF* to) {
    CopyTag<std::uint32_t>(from, to, TIFFTAG_IMAGEWIDTH);
    CopyTag<std::uint32_t>(from, to, TIFFTAG_IMAGELENGTH);
    CopyTag<std::uint16_t>(from, to, TIFFTAG_ORIENTATION);
    CopyTag<std::uint16_t>(from, to, TIFFTAG_PLANARCONFIG);
    CopyTag<std::uint16_t>(from, to, TIFFTAG_SAMPLESPERPIXEL);
    CopyTag<std::uint16_t>(from, to, TIFFTAG_BITSPERSAMPLE);
    CopyTag<std::uint16_t>(from, to, TIFFTAG_COMPRESSION);
    CopyTag<std::uint16_t>(from, to, TIFFTAG_PHOTOMETRIC);
    // The three arrays belong to from's current directory. They are handed to to before from moves
    // to its next directory.
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(from, TIFFTAG_COLORMAP, &red, &green, &blue) && !TIFFSetField(to, TIFFTAG_COLORMAP, red, green, blue))
        Fail(RENDIX_ERROR_WRITE, "cannot copy a TIFF tag");
    CopyTag<std::uint16_t>(from, to, TIFFTAG_PREDICTOR);
    CopyTag<float>(from, to, TIFFTAG_XRESOLUTION);
    CopyTag<float>(from, to, TIFFTAG_YRESOLUTION);
    CopyTag<std::uint16_t>(from, to, TIFFTAG_RESOLUTIONUNIT);
    CopyTag<std::uint32_t>(from, to, TIFFTAG_SUBFILETYPE);
    CopyTag<std::uint16_t, 2>(from, to, TIFFTAG_PAGENUMBER);
    CopyTag<std::uint32_t>(from, to, TIFFTAG_ROWSPERSTRIP);
    CopyTag<std::uint16_t, 2>(from, to, TIFFTAG_YCBCRSUBSAMPLING);
    float* blackWhite = nullptr;
    if (TIFFGetField(from, TIFFTAG_REFERENCEBLACKWHITE, &blackWhite) &&
        !TIFFSetField(to, TIFFTAG_REFERENCEBLACKWHITE, blackWhite))
        Fail(RENDIX_ERROR_WRITE, "cannot copy a TIFF tag");
    // JPEGTables comes as a byte count and a pointer into from's directory, and is passed on as
    // the same pair.
    std::uint32_t tableBytes = 0;
    void* tables = nullptr;
    if (TIFFGetField(from, TIFFTAG_JPEGTABLES, &tableBytes, &tables) &&
        !TIFFSetField(to, TIFFTAG_JPEGTABLES, tableBytes, tables))
        Fail(RENDIX_ERROR_WRITE, "cannot copy a TIFF tag");
    CopyTag<std::uint32_t>(from, to, TIFFTAG_GROUP3OPTIONS);
    CopyTag<std::uint32_t>(from, to, TIFFTAG_GROUP4OPTIONS);
}

}  // namespace

// The clamp keeps out-of-range values from wrapping. For example, 70000 becomes 65535 and -3
// becomes 0.
std::uint16_t PageNumberValue(int value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF));
}

void TiffWriter::Closer::operator()(TIFF* tiff) const { TIFFClose(tiff); }

TiffWriter::TiffWriter(int descriptor, const std::string& name, bool bigTiff)
    : tiff_(OpenQuietly(descriptor, name, bigTiff ? "w8" : "w")) {}

void TiffWriter::CopyPages(int descriptor, const std::string& name, int pageCount) {
    // libtiff reads the header from where the descriptor stands.
    if (!platform::SeekToStart(descriptor)) {
        platform::CloseDescriptor(descriptor);
        Fail(RENDIX_ERROR_WRITE, "cannot read back the TIFF file");
    }
    // "c": the strips as stored, not split into smaller ones for reading.
    const std::unique_ptr<TIFF, Closer> from(OpenQuietly(descriptor, name, "rc"));
    TIFF* to = tiff_.get();
    // The page count is checked before anything is copied, so a short read-back fails at once
    // rather than partway through.
    if (TIFFNumberOfDirectories(from.get()) != static_cast<tdir_t>(pageCount))
        Fail(RENDIX_ERROR_WRITE, "the TIFF file lost pages");
    std::vector<std::uint8_t> strip;
    for (int page = 0; page < pageCount; ++page) {
        // Opening the file makes its first directory current, so only the later ones need
        // TIFFReadDirectory.
        if (page > 0 && !TIFFReadDirectory(from.get())) Fail(RENDIX_ERROR_WRITE, "cannot read back the TIFF file");
        CopyPageTags(from.get(), to);
        const std::uint32_t strips = TIFFNumberOfStrips(from.get());
        for (std::uint32_t s = 0; s < strips; ++s) {
            // A strip whose raw size is 0 or negative cannot be copied and fails. One buffer is
            // resized and reused for every strip.
            const tmsize_t bytes = TIFFRawStripSize(from.get(), s);
            if (bytes <= 0) Fail(RENDIX_ERROR_WRITE, "cannot read back the TIFF file");
            strip.resize(static_cast<std::size_t>(bytes));
            if (TIFFReadRawStrip(from.get(), s, strip.data(), bytes) != bytes)
                Fail(RENDIX_ERROR_WRITE, "cannot read back the TIFF file");
            // The raw strip keeps its index and its compressed bytes, so the codec never runs on
            // it again.
            if (TIFFWriteRawStrip(to, s, strip.data(), bytes) != bytes)
                Fail(RENDIX_ERROR_WRITE, "cannot write the TIFF file");
        }
        // Writing the directory ends this page, and the next CopyPageTags call fills a fresh one.
        if (!TIFFWriteDirectory(to)) Fail(RENDIX_ERROR_WRITE, "cannot write the TIFF file");
    }
}

void TiffWriter::AddPage(const ConvertedPage& page, const WriteSettings& settings, int pageIndex) {
    TIFF* t = tiff_.get();
    const PixelLayout& layout = page.Layout();
    const std::uint16_t compression = Compression(settings.compression);
    // Bilevel means one-bit palette indices, stored as MinIsWhite with inverted bits.
    const bool bilevel = page.Indexed() && layout.bits == 1;
    const int w = page.Width();
    const int h = page.Height();

    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // An indexed page has one sample of layout.bits. Otherwise each pixel is three 8-bit samples
    // (24 bits), which is also the size the packed buffer assumes.
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, page.Indexed() ? 1 : 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, page.Indexed() ? layout.bits : 8);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (!page.Indexed()) {
        if (compression == COMPRESSION_JPEG) {
            // JPEG colour is stored as YCbCr. JPEGCOLORMODE_RGB, set below, lets the rows still be
            // handed over as RGB.
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        } else {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
    } else if (bilevel) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);  // as fax readers expect
    } else if (layout.grey) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        std::vector<std::uint16_t> red, green, blue;
        for (const Rgb& c : page.Palette()) {
            // Each 8-bit level is scaled to the colour map's 16-bit range, so 255 * 257 = 65535
            // and 128 * 257 = 32896.
            red.push_back(static_cast<std::uint16_t>(c.r * 257));
            green.push_back(static_cast<std::uint16_t>(c.g * 257));
            blue.push_back(static_cast<std::uint16_t>(c.b * 257));
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // Differencing neighbours helps LZW on colour and grey levels, not on
    // palette indices.
    const bool levels = !page.Indexed() || (layout.grey && layout.bits == 8);
    if (compression == COMPRESSION_LZW && levels) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, settings.quality);
        if (!page.Indexed()) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(settings.xDpi));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(settings.yDpi));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (pageIndex >= 0) {
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // The page total is written as 0 here and filled in once the file ends and the count is
        // known.
        TIFFSetField(t, TIFFTAG_PAGENUMBER, PageNumberValue(pageIndex), std::uint16_t{0});
    }
    const bool ccitt = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                       compression == COMPRESSION_CCITTFAX4;
    // Fax pages are one strip each; other pages use strips of about 64 KB
    // (each strip restarts the compressor, so tiny strips compress worse).
    const tmsize_t scanline = TIFFScanlineSize(t);
    // For example, a 1000-pixel RGB row is 3000 bytes, which asks for 65536 / 3000 = 21 rows per
    // strip. A row of 65536 bytes or more asks for 1 row.
    const auto wanted = static_cast<std::uint32_t>(scanline > 0 && scanline < 65536 ? 65536 / scanline : 1);
    // The chosen row count is passed to TIFFDefaultStripSize as the request. CCITT pages get all h
    // rows in one strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, ccitt ? static_cast<std::uint32_t>(h) : TIFFDefaultStripSize(t, wanted));

    RowBlocks rows(page);
    // The buffer holds one packed row with one spare byte.
    std::vector<std::uint8_t> packed(PackedBytes(w, page.Indexed() ? layout.bits : 24) + 1);
    for (int y = 0; y < h; ++y) {
        // The predictor differences the row in place: a row of the block,
        // which is not read again.
        std::uint8_t* data = rows.Row(y);
        // Indices below 8 bits are packed several to a byte. For example, 10 pixels at 1 bit take
        // 2 bytes.
        if (page.Indexed() && layout.bits < 8) {
            PackIndices(data, w, layout.bits, packed.data());
            if (bilevel)
                for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<std::uint8_t>(~packed[i]);
            data = packed.data();
        }
        // Rows go out in ascending y, one scanline call each. The sample argument is 0 because the
        // planar configuration is contiguous.
        if (TIFFWriteScanline(t, data, static_cast<std::uint32_t>(y), 0) < 0)
            Fail(RENDIX_ERROR_WRITE, "cannot write the TIFF file");
    }
    if (!TIFFWriteDirectory(t)) Fail(RENDIX_ERROR_WRITE, "cannot write the TIFF file");
}

void TiffWriter::Finish() {
    // The handle is moved out first, so Closer runs TIFFClose even when the flush fails and Fail
    // leaves this function. The writer holds no handle afterwards.
    const std::unique_ptr<TIFF, Closer> t = std::move(tiff_);
    const bool flushed = TIFFFlush(t.get()) != 0;
    if (!flushed) Fail(RENDIX_ERROR_WRITE, "cannot write the TIFF file");
}

}  // namespace rendix
