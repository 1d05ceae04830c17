// Binding librendix.so at run time, and turning a conversion's image settings
// into the options of one encoder job.
#pragma once

#include <optional>
#include <string>

#include "engine/conversion/encoder_api.h"
#include "engine/conversion/formats.h"
#include "engine/conversion/records.h"
#include "platform/dynamic_library.h"

namespace engine {

// File name of the encoder library.
inline constexpr const char* kEncoderLibraryName = "librendix.so";

// What the programs tell the user when the library cannot be bound.
inline constexpr const char* kEncoderMissingText = "Can't find dynamic library: librendix.so,please reinstall!";

// The loaded encoder library with its bound entry points. Move-only; the
// library is unloaded when the object goes, so its entry points must not be
// used after that.
class EncoderLibrary {
public:
    // Binds the six entry points of a loaded library by name. On failure
    // (nothing loaded, or an entry point missing) unloads the library and
    // returns nothing; the caller tells the user (kEncoderMissingText).
    static std::optional<EncoderLibrary> Bind(platform::DynamicLibrary library);

    const EncoderApi& Api() const { return api_; }
    // Any other symbol of the library (test stand-ins export extra ones).
    void* Symbol(const char* name) const { return library_.Symbol(name); }

private:
    EncoderLibrary(platform::DynamicLibrary library, const EncoderApi& api)
        : library_(std::move(library)), api_(api) {}

    platform::DynamicLibrary library_;
    EncoderApi api_;
};

// Loads librendix.so from the program's folder, else through the system's
// library search path, and binds it (EncoderLibrary::Bind).
std::optional<EncoderLibrary> BindEncoder();

// The same with the library's path given (tests load stand-in libraries).
std::optional<EncoderLibrary> BindEncoder(const std::string& libraryPath);

// Whether the convert page's custom page size is sent; the monitor never
// sends one.
enum class CustomSize { Send, Ignore };

// Desktop form (convert page and monitor page): sends the image options of
// settings to job handle.
void ApplyEncoderOptions(const EncoderApi& api, int handle, const ConversionSettings& settings,
                         CustomSize customSize);

// The command line's image settings, as its option table holds them.
struct CommandLineImageOptions {
    int xDpi = 150;
    int yDpi = 150;
    int tiffCompression = CommandLineCompression_Jpeg;  // command-line numbering (-c)
    int imageFormat = RENDIX_FORMAT_TIFF;
    int quality = 75;
    int colorDepth = 24;  // -b code: 1, 3, 4, 7, 8 or 24
};

// Command-line form: sends options to job handle. Corrects colorDepth for the
// format (ColorDepthForFormat) and stores the corrected code back.
void ApplyEncoderOptions(const EncoderApi& api, int handle, CommandLineImageOptions& options);

}  // namespace engine
