// The edition the program is built as.
#pragma once

#include <string>

#include "platform/text.h"

namespace desktop {

// The image edition converts to every output type, the other to TIFF only.
enum class Edition { Image, TiffOnly };

// The build names its edition by key (PIXMORA_EDITION_KEY): the image edition
// converts to all eight output types, the TIFF-only edition always to TIFF.
// Any key other than the image edition's builds the TIFF-only edition.
inline constexpr const char* kImageEditionKey = "zelvor";
inline constexpr const char* kTiffOnlyEditionKey = "zelkan";

#ifndef PIXMORA_EDITION_KEY
#define PIXMORA_EDITION_KEY "zelvor"
#endif

// The edition a key names; the comparison ignores case.
inline Edition EditionFromKey(const std::string& key) {
    return platform::EqualIgnoringAsciiCase(key, kImageEditionKey) ? Edition::Image : Edition::TiffOnly;
}

// The edition this program was built as.
inline Edition BuiltEdition() { return EditionFromKey(PIXMORA_EDITION_KEY); }

}  // namespace desktop
