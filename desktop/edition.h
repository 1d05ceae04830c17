// The edition the program is built as.
#pragma once

#include <string>

#include "platform/text.h"

namespace desktop {

// "zelvor": the image edition with all eight output types. Any other value
// (the TIFF-only edition is "zelkan") always converts to TIFF.
#ifndef PIXMORA_EDITION_KEY
#define PIXMORA_EDITION_KEY "zelvor"
#endif
inline constexpr const char* EditionKey = PIXMORA_EDITION_KEY;

// True for the image edition; the comparison ignores case.
inline bool IsImageEdition(const std::string& key) { return platform::EqualIgnoringAsciiCase(key, "zelvor"); }

}  // namespace desktop
