// The output formats and the colour depths, one table each. The encoder
// binding, output naming, the command line and the desktop pages all read
// them; the codes themselves are the encoder library's (rendix/rendix.h).
#pragma once

#include <span>
#include <string_view>

#include "rendix/rendix.h"

namespace engine {

struct OutputFormat {
    RendixFormat code;            // sent as RENDIX_OPTION_FORMAT
    int desktopIndex;             // position in the desktop's Type list
    const char* commandLineName;  // the -t name, compared without regard to case
    const char* extension;        // of the output files, without the dot
};

// In code order, which is also the desktop's Type list order.
inline constexpr OutputFormat kOutputFormats[] = {
    {RENDIX_FORMAT_BMP, 0, "BMP", "bmp"},
    {RENDIX_FORMAT_EMF, 1, "EMF", "emf"},
    {RENDIX_FORMAT_WMF, 2, "WMF", "wmf"},
    {RENDIX_FORMAT_JPEG, 3, "JPG", "jpg"},
    {RENDIX_FORMAT_PNG, 4, "PNG", "png"},
    {RENDIX_FORMAT_GIF, 5, "GIF", "gif"},
    {RENDIX_FORMAT_TIFF, 6, "TIF", "tif"},
    {RENDIX_FORMAT_PCX, 7, "PCX", "pcx"},
};

// TIFF, the format of a fresh installation and of any unknown choice.
const OutputFormat& DefaultOutputFormat();

// The entry at a desktop Type list index, or null outside the list.
const OutputFormat* FormatAtDesktopIndex(int desktopIndex);

// The entry of an encoder format code, or null for an unknown code.
const OutputFormat* FormatOfCode(int code);

// The entry of a -t name; any other name gives TIFF.
const OutputFormat& FormatOfCommandLineName(std::string_view name);

// One colour choice: its code (the command line's -b code, and what
// ConversionSettings::colorDepth carries), what the library is sent
// (RENDIX_OPTION_GRAYSCALE = 1 for grey, then the bits in
// RENDIX_OPTION_BITS_PER_PIXEL), and whether a JPEG or GIF output keeps the
// choice as it is.
struct ColorDepth {
    int commandLineCode;
    const char* meaning;  // as the command line's help names it
    bool grayscale;
    int bitsPerPixel;
    bool jpegKeeps;  // otherwise a JPEG output takes 24-bit colour
    bool gifKeeps;   // otherwise a GIF output takes 256 colours
};

inline constexpr ColorDepth kColorDepths[] = {
    {24, "24-bit colour", false, 24, true, false},
    {8, "256 colours, 8 bits per pixel", false, 8, false, true},
    {7, "256 grey levels, 8 bits per pixel", true, 8, true, true},
    {4, "16 colours, 4 bits per pixel", false, 4, false, true},
    {3, "16 grey levels, 4 bits per pixel", true, 4, false, true},
    {1, "black and white, 1 bit per pixel", false, 1, false, true},
};

// The entry of a -b code; any other code counts as 24.
const ColorDepth& ColorDepthFromCode(int commandLineCode);

// The depth a format stores for a choice: JPEG keeps 256 greys and 24-bit
// colour and takes 24-bit colour for the rest; GIF takes 256 colours for
// 24-bit colour; the other formats keep every choice.
const ColorDepth& ColorDepthForFormat(const ColorDepth& depth, int formatCode);

// The command line's own numbering of the TIFF compressions (its -c codes).
enum CommandLineCompression : int {
    CommandLineCompression_None = 0,
    CommandLineCompression_Lzw = 1,
    CommandLineCompression_Jpeg = 2,
    CommandLineCompression_PackBits = 3,
    CommandLineCompression_G4 = 4,
    CommandLineCompression_G3 = 5,
    CommandLineCompression_Rle = 6,
};

// The library's compression for a -c code; a code outside 0..6 is passed on
// unchanged.
int TiffCompressionFromCommandLine(int commandLineCode);

}  // namespace engine
