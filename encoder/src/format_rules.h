// What each format can store, and the nearest layout it takes for a request.
//
// Request: bits per pixel 1, 4, 8 or 24, and the grey flag. One bit is black
// and white; 24 bits with the grey flag is 256 greys.
// - JPEG (and JPEG-compressed TIFF) holds 8-bit grey or 24-bit colour only:
//   grey requests and black/white become 256 greys; 16 or 256 colours
//   become 24-bit colour.
// - GIF holds at most 8 bits: 24-bit colour becomes 256 colours.
// - TIFF with a CCITT compression (RLE, G3, G4) holds black and white only:
//   every other depth is reduced to black and white.
// - BMP, EMF, WMF, PNG, PCX and uncompressed, LZW or PackBits TIFF hold
//   every request as it is.
#pragma once

#include "converted_page.h"

namespace rendix {

struct JobRequest {
    int format = 7;       // RendixFormat
    int bits = 24;        // 1, 4, 8 or 24
    bool grey = false;
    int compression = 2;  // RendixTiffCompression, TIFF only
};

// The layout the request's format stores; fails with EncodeError for values
// outside the known sets.
PixelLayout ChooseLayout(const JobRequest& request);

}  // namespace rendix
