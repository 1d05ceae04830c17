// The texts the pages show for the engine's choices, and the choice each
// colours text stands for.
#pragma once

#include <string_view>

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

// The preferences' "after" list, indexed by engine::AfterConversionAction.
inline constexpr const char* kAfterConversionActionTexts[] = {
    "Do Nothing", "Shut Down", "Stand By", "Restart", "Log Off", "Exit Program", "Open Output",
};

// The preferences' "exists" list, indexed by engine::ExistingFilePolicy.
inline constexpr const char* kExistingFilePolicyTexts[] = {"Ask always", "Overwrite", "Create new file"};

}  // namespace desktop
