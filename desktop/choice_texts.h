// The texts the pages show for the engine's choices, and the choice each
// colours text stands for.
#pragma once

#include <iterator>
#include <string_view>

#include "engine/conversion/formats.h"

namespace desktop {

// The colours list, in its order; the value is the engine's colour code
// (engine::ColorDepth), which the conversion settings carry.
struct ColorChoice {
    const char* text;
    int depthCode;
};
inline constexpr ColorChoice kColorChoices[] = {
    {"High Color (24bits)", 24},   {"256 Colorized (8bits)", 8}, {"256 Grayscale (8bits)", 7},
    {"16 Colorized (4bits)", 4},   {"16 Grayscale (4bits)", 3},  {"2 black/white (1bits)", 1},
};

// The code of the choice whose text matches without regard to case (in any
// locale); any other text stands for "High Color (24bits)".
int ColorDepthOfText(std::string_view colorText);

// The Type list of the convert and monitor pages, indexed by the "type"
// setting (an output format's desktop index).
inline constexpr const char* kOutputTypeTexts[] = {"BMP", "EMF", "WMF", "JPEG", "PNG", "GIF", "TIFF", "PCX"};
static_assert(std::size(kOutputTypeTexts) == std::size(engine::kOutputFormats), "one Type entry a format");

// The Type list's index of an encoder format; -1 for a format it does not offer.
constexpr int TypeIndexOf(RendixFormat format) {
    for (const engine::OutputFormat& entry : engine::kOutputFormats)
        if (entry.code == format) return entry.desktopIndex;
    return -1;
}
inline constexpr int kEmfType = TypeIndexOf(RENDIX_FORMAT_EMF);
inline constexpr int kWmfType = TypeIndexOf(RENDIX_FORMAT_WMF);
inline constexpr int kJpegType = TypeIndexOf(RENDIX_FORMAT_JPEG);
inline constexpr int kGifType = TypeIndexOf(RENDIX_FORMAT_GIF);
inline constexpr int kTiffType = TypeIndexOf(RENDIX_FORMAT_TIFF);  // the only type of the TIFF-only edition

// The convert page's paper sizes, in the Size list's order; the list ends
// with kCustomPaperSize, whose width and height are typed.
struct PaperSize {
    const char* name;
    int width, height;  // points, 1/72 inch
};
inline constexpr PaperSize kPaperSizes[] = {
    {"A0", 2380, 3368}, {"A1", 1684, 2380},     {"A2", 1190, 1684},  {"A3", 842, 1190},
    {"A4", 594, 842},   {"A5", 420, 595},       {"A6", 298, 420},    {"B5", 500, 709},
    {"Letter", 612, 792}, {"Legal", 612, 1008}, {"Ledger", 1224, 792}, {"P11x17", 792, 1224},
};
inline constexpr const char* kCustomPaperSize = "Custom";

// The preferences' "after" list, indexed by engine::AfterConversionAction.
inline constexpr const char* kAfterConversionActionTexts[] = {
    "Do Nothing", "Shut Down", "Stand By", "Restart", "Log Off", "Exit Program", "Open Output",
};

// The preferences' "exists" list, indexed by engine::ExistingFilePolicy.
inline constexpr const char* kExistingFilePolicyTexts[] = {"Ask always", "Overwrite", "Create new file"};

}  // namespace desktop
