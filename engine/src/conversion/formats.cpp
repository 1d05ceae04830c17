/*
 * Looks up output formats and color depths in the fixed tables. The lookups by name and by depth
 * code fall back to a default, while the ones by desktop index and by format code return null.
 */
#include "engine/conversion/formats.h"

#include "platform/text.h"

namespace engine {

namespace {

// Checked at compile time: entry i must have desktop index i and code i+1, so index 0 maps to code
// 1.
constexpr bool DesktopOrderIsCodeOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kOutputFormats)); ++i)
        if (kOutputFormats[i].desktopIndex != i || kOutputFormats[i].code != i + 1) return false;
    return true;
}
static_assert(DesktopOrderIsCodeOrder(), "the desktop sends its Type list index + 1 as the format code");

}  // namespace

const OutputFormat& DefaultOutputFormat() { return *FormatOfCode(RENDIX_FORMAT_TIFF); }

const OutputFormat* FormatAtDesktopIndex(int desktopIndex) {
    for (const OutputFormat& format : kOutputFormats)
        if (format.desktopIndex == desktopIndex) return &format;
    return nullptr;
}

const OutputFormat* FormatOfCode(int code) {
    for (const OutputFormat& format : kOutputFormats)
        if (format.code == code) return &format;
    return nullptr;
}

const OutputFormat& FormatOfCommandLineName(std::string_view name) {
    for (const OutputFormat& format : kOutputFormats)
        if (platform::EqualIgnoringAsciiCase(name, format.commandLineName)) return format;
    // An unknown name, compared without regard to ASCII case, gets the TIFF default.
    return DefaultOutputFormat();
}

const ColorDepth& ColorDepthFromCode(int commandLineCode) {
    for (const ColorDepth& depth : kColorDepths)
        if (depth.commandLineCode == commandLineCode) return depth;
    // An unknown code gets the first entry of the table.
    return kColorDepths[0];
}

const ColorDepth& ColorDepthForFormat(const ColorDepth& depth, int formatCode) {
    // A depth JPEG does not keep becomes code 24, and one GIF does not keep becomes code 8; any
    // other format keeps the depth as given.
    if (formatCode == RENDIX_FORMAT_JPEG && !depth.jpegKeeps) return ColorDepthFromCode(24);
    if (formatCode == RENDIX_FORMAT_GIF && !depth.gifKeeps) return ColorDepthFromCode(8);
    return depth;
}

int TiffCompressionFromCommandLine(int commandLineCode) {
    switch (commandLineCode) {
        case CommandLineCompression_None: return RENDIX_TIFF_NONE;
        case CommandLineCompression_Lzw: return RENDIX_TIFF_LZW;
        case CommandLineCompression_Jpeg: return RENDIX_TIFF_JPEG;
        case CommandLineCompression_PackBits: return RENDIX_TIFF_PACKBITS;
        case CommandLineCompression_G4: return RENDIX_TIFF_CCITT_G4;
        case CommandLineCompression_G3: return RENDIX_TIFF_CCITT_G3;
        case CommandLineCompression_Rle: return RENDIX_TIFF_CCITT_RLE;
        // Codes outside the command-line list pass through unchanged to the library.
        default: return commandLineCode;
    }
}

}  // namespace engine
