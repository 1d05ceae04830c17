// The output formats. Each writer stores one converted page (the TIFF writer
// one page per call) with its resolution in the format's own fields, and
// fails with EncodeError when the format cannot hold the page or the output
// cannot be written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "converted_page.h"
#include "status.h"

typedef struct tiff TIFF;

namespace rendix {

struct WriteSettings {
    double xDpi = 150;
    double yDpi = 150;
    int quality = 75;      // JPEG quality 1..100 (JPEG files and JPEG in TIFF)
    int compression = 0;   // RendixTiffCompression (TIFF only)
};

// A resolution in pixels per metre, as BMP, EMF and WMF bitmaps and PNG store
// it, rounded; 0 (unknown) when it does not fit a positive 32-bit field.
std::int32_t PixelsPerMetre(double dpi);

void WriteBmp(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out);
void WriteEmf(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out);
void WriteWmf(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out);
void WriteJpeg(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out);
void WritePng(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out);
void WriteGif(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out);
void WritePcx(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out);

// A page index or page total as PageNumber holds it (16 bits): one past
// 65535 stays 65535 rather than starting again at 0.
std::uint16_t PageNumberValue(int value);

// A TIFF file written page by page: each AddPage writes one directory and
// lets go of the page before the next is converted.
class TiffWriter {
public:
    // Takes ownership of descriptor (closed by Finish or the destructor).
    // bigTiff selects 64-bit offsets, for files that may pass 4 GB.
    TiffWriter(int descriptor, const std::string& name, bool bigTiff);

    // pageIndex >= 0 marks the page as that page of several (SubfileType
    // page, PageNumber (pageIndex, 0): the count is written when the file
    // ends; both are PageNumberValue); a negative pageIndex leaves it
    // unmarked.
    void AddPage(const ConvertedPage& page, const WriteSettings& settings, int pageIndex);
    // Copies the pageCount pages of the TIFF file open on descriptor (taken
    // over and closed) as they are stored: their compressed strips and every
    // tag AddPage writes. Fails when the file holds another number of pages.
    void CopyPages(int descriptor, const std::string& name, int pageCount);
    // Writes what libtiff still holds and closes the file.
    void Finish();

private:
    struct Closer {
        void operator()(TIFF* tiff) const;
    };
    std::unique_ptr<TIFF, Closer> tiff_;
};

}  // namespace rendix
