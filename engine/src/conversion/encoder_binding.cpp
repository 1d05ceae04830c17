/*
 * Binds the encoder library's entry points by name and turns conversion settings into setOption
 * calls on a job handle. Bind keeps the library only when it is loaded and every entry is found;
 * otherwise it unloads it and returns nothing. The command-line path also writes back the color
 * depth it settled on.
 */
#include "engine/conversion/encoder_binding.h"

#include "platform/paths.h"

namespace engine {
namespace {

// Looks up one symbol and casts it to the entry's own function pointer type; a missing symbol
// leaves the entry null and returns false.
template <typename Entry>
bool BindEntry(const platform::DynamicLibrary& library, const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(library.Symbol(name));
    return entry != nullptr;
}

// Every option here is an integer, sent with null and 0 for the other two arguments.
void Send(const EncoderApi& api, int handle, RendixOption id, int value) { api.setOption(handle, id, nullptr, value, 0); }

void SendColorDepth(const EncoderApi& api, int handle, const ColorDepth& depth) {
    // Grayscale is sent only when it is set, and before the bit depth.
    if (depth.grayscale) Send(api, handle, RENDIX_OPTION_GRAYSCALE, 1);
    Send(api, handle, RENDIX_OPTION_BITS_PER_PIXEL, depth.bitsPerPixel);
}

}  // namespace

std::optional<EncoderLibrary> EncoderLibrary::Bind(platform::DynamicLibrary library) {
    EncoderApi api;
    if (library.IsLoaded() && BindEntry(library, "rendixCreate", api.create) &&
        BindEntry(library, "rendixAddImage", api.addImage) && BindEntry(library, "rendixSetOption", api.setOption) &&
        BindEntry(library, "rendixRun", api.run) && BindEntry(library, "rendixRelease", api.release) &&
        BindEntry(library, "rendixAppendImage", api.appendImage))
        return EncoderLibrary(std::move(library), api);
    library.Unload();
    return std::nullopt;
}

std::optional<EncoderLibrary> BindEncoder(const std::string& libraryPath) {
    return EncoderLibrary::Bind(platform::DynamicLibrary::Load(libraryPath));
}

std::optional<EncoderLibrary> BindEncoder() {
    // The copy beside the program is tried first; the bare library name goes to the loader only
    // when that copy fails to load.
    platform::DynamicLibrary library = platform::DynamicLibrary::Load(platform::ProgramFolder() + kEncoderLibraryName);
    if (!library.IsLoaded()) library = platform::DynamicLibrary::Load(kEncoderLibraryName);
    return EncoderLibrary::Bind(std::move(library));
}

void ApplyEncoderOptions(const EncoderApi& api, int handle, const ConversionSettings& settings,
                         CustomSize customSize) {
    if (!api.setOption) return;
    // Width and height go out only when the caller allows it and the settings mark a custom size
    // with 1.
    if (customSize == CustomSize::Send && settings.customSize == 1) {
        Send(api, handle, RENDIX_OPTION_WIDTH, settings.customWidth);
        Send(api, handle, RENDIX_OPTION_HEIGHT, settings.customHeight);
    }
    Send(api, handle, RENDIX_OPTION_X_DPI, settings.xDpi);
    Send(api, handle, RENDIX_OPTION_Y_DPI, settings.yDpi);
    Send(api, handle, RENDIX_OPTION_COMPRESSION, settings.tiffCompression);
    SendColorDepth(api, handle, ColorDepthFromCode(settings.colorDepth));
    // The Type list runs in code order (formats.cpp checks it), so an index
    // outside the list reaches the library as an unknown code.
    const int format = settings.formatIndex + 1;
    Send(api, handle, RENDIX_OPTION_FORMAT, format);
    // Quality goes out only for JPEG and TIFF, each from its own setting.
    if (format == RENDIX_FORMAT_JPEG) Send(api, handle, RENDIX_OPTION_QUALITY, settings.jpegQuality);
    if (format == RENDIX_FORMAT_TIFF) Send(api, handle, RENDIX_OPTION_QUALITY, settings.tiffQuality);
}

void ApplyEncoderOptions(const EncoderApi& api, int handle, CommandLineImageOptions& options) {
    if (!api.setOption) return;
    Send(api, handle, RENDIX_OPTION_X_DPI, options.xDpi);
    Send(api, handle, RENDIX_OPTION_Y_DPI, options.yDpi);
    Send(api, handle, RENDIX_OPTION_COMPRESSION, TiffCompressionFromCommandLine(options.tiffCompression));
    Send(api, handle, RENDIX_OPTION_FORMAT, options.imageFormat);
    Send(api, handle, RENDIX_OPTION_QUALITY, options.quality);
    // A depth the format cannot keep is replaced, for example by the 24 code for JPEG, and options
    // keeps that code for the caller.
    const ColorDepth& depth = ColorDepthForFormat(ColorDepthFromCode(options.colorDepth), options.imageFormat);
    options.colorDepth = depth.commandLineCode;
    SendColorDepth(api, handle, depth);
}

}  // namespace engine
