// The code lists carried by the encoder library's options: output formats,
// TIFF compressions (numbered differently by the two programs) and colour
// depths.
#pragma once

#include <string_view>

namespace engine {

// Option 5 (EncoderOption_Format). The desktop sends formatIndex + 1.
enum ImageFormat : int {
    ImageFormat_Bmp = 1,
    ImageFormat_Emf = 2,
    ImageFormat_Wmf = 3,
    ImageFormat_Jpeg = 4,
    ImageFormat_Png = 5,
    ImageFormat_Gif = 6,
    ImageFormat_Tiff = 7,
    ImageFormat_Pcx = 8,
};

// Option 10 (EncoderOption_Compression) as the library reads it: the
// desktop's numbering, the index of its compression buttons.
enum TiffCompression : int {
    TiffCompression_None = 0,
    TiffCompression_Lzw = 1,
    TiffCompression_PackBits = 2,
    TiffCompression_Rle = 3,
    TiffCompression_CcittG3 = 4,
    TiffCompression_CcittG4 = 5,
    TiffCompression_Jpeg = 6,
};

// The command line's own compression codes (its -c option).
enum CommandLineCompression : int {
    CommandLineCompression_None = 0,
    CommandLineCompression_Lzw = 1,
    CommandLineCompression_Jpeg = 2,
    CommandLineCompression_PackBits = 3,
    CommandLineCompression_G4 = 4,
    CommandLineCompression_G3 = 5,
    CommandLineCompression_Rle = 6,
};

// The library's code for a command-line compression code; a code outside
// 0..6 is passed on unchanged.
int TiffCompressionFromCommandLine(int commandLineCode);

// One colour choice: the desktop's colours text, the command line's -b code,
// and what the library is sent (option 12 = 1 for grey, option 6 the bits).
struct ColorDepth {
    const char* colorText;
    int commandLineCode;
    bool grayscale;
    int bitsPerPixel;
};

inline constexpr ColorDepth kColorDepths[] = {
    {"High Color (24bits)", 24, false, 24},
    {"256 Colorized (8bits)", 8, false, 8},
    {"256 Grayscale (8bits)", 7, true, 8},
    {"16 Colorized (4bits)", 4, false, 4},
    {"16 Grayscale (4bits)", 3, true, 4},
    {"2 black/white (1bits)", 1, false, 1},
};

// The entry whose colours text matches without regard to case; any other
// text counts as "High Color (24bits)".
const ColorDepth& ColorDepthFromText(std::string_view colorText);

// The entry of a command-line code; any other code counts as 24.
const ColorDepth& ColorDepthFromCode(int commandLineCode);

}  // namespace engine
