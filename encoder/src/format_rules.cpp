/*
 * Validates the format, the depth and the TIFF compression, failing on unknown values. It then
 * narrows the requested layout to one the format can store.
 */
#include "format_rules.h"

#include "status.h"

namespace rendix {

PixelLayout ChooseLayout(const JobRequest& request) {
    if (request.format < RENDIX_FORMAT_BMP || request.format > RENDIX_FORMAT_PCX)
        Fail(RENDIX_ERROR_OPTIONS, "unknown format");
    if (request.bits != 1 && request.bits != 4 && request.bits != 8 && request.bits != 24)
        Fail(RENDIX_ERROR_OPTIONS, "unsupported bits per pixel");
    // One bit is always grey, whatever the flag says.
    PixelLayout layout{request.bits, request.grey || request.bits == 1};
    if (layout.grey && layout.bits == 24) layout.bits = 8;

    bool jpegLike = request.format == RENDIX_FORMAT_JPEG;
    if (request.format == RENDIX_FORMAT_TIFF) {
        if (request.compression < RENDIX_TIFF_NONE || request.compression > RENDIX_TIFF_JPEG)
            Fail(RENDIX_ERROR_OPTIONS, "unknown TIFF compression");
        // The CCITT compressions return 1-bit grey even for a 24-bit colour request.
        if (request.compression == RENDIX_TIFF_CCITT_RLE || request.compression == RENDIX_TIFF_CCITT_G3 ||
            request.compression == RENDIX_TIFF_CCITT_G4)
            return PixelLayout{1, true};
        jpegLike = request.compression == RENDIX_TIFF_JPEG;
    }
    // A 4-bit colour request becomes 24-bit colour. A 1-bit request is grey, so it becomes 8-bit
    // grey.
    if (jpegLike) return layout.grey ? PixelLayout{8, true} : PixelLayout{24, false};
    if (request.format == RENDIX_FORMAT_GIF && layout.bits == 24) return PixelLayout{8, false};
    return layout;
}

}  // namespace rendix
