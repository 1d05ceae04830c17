// Binding librendix.so at run time, and turning a conversion's image settings
// into the options of one encoder job.
#pragma once

#include <string>

#include "engine/encoder_api.h"
#include "engine/encoder_codes.h"
#include "engine/records.h"

namespace engine {

// File name of the encoder library.
inline constexpr const char* kEncoderLibraryName = "librendix.so";

// Loads librendix.so from the program's folder, else through the system's
// library search path, and binds its five entry points in ordinal order,
// stopping at the first missing one. On failure shows "Can't find dynamic
// library: librendix.so,please reinstall!" (caption "Error", stop icon),
// unloads the library, leaves api empty and returns false.
bool BindEncoder(EncoderApi& api);

// The same with the library's path given (tests load stand-in libraries).
bool BindEncoder(EncoderApi& api, const std::string& libraryPath);

// Unloads the library and empties api; an empty api is left alone.
void ReleaseEncoder(EncoderApi& api);

// Desktop form (convert page and monitor page): sends the image options of
// settings to job handle. sendCustomSize is true for the convert page and
// false for the monitor, which never sends a custom size.
void ApplyEncoderOptions(const EncoderApi& api, int handle, const ConversionSettings& settings,
                         bool sendCustomSize);

// The command line's image settings, as its option table holds them.
struct CommandLineImageOptions {
    int xDpi = 150;
    int yDpi = 150;
    int tiffCompression = CommandLineCompression_Jpeg;  // command-line numbering (-c)
    int imageFormat = ImageFormat_Tiff;
    int quality = 75;
    int colorDepth = 24;  // -b code: 1, 3, 4, 7, 8 or 24
};

// Command-line form: sends options to job handle. Corrects colorDepth for the
// format (JPEG keeps 7 and 24, else 24; GIF keeps 1, 3, 4, 7 and 8, else 8)
// and stores the corrected code back.
void ApplyEncoderOptions(const EncoderApi& api, int handle, CommandLineImageOptions& options);

}  // namespace engine
