/*
 * Loads the encoder library, binds its five entry points into an EncoderApi, and turns desktop
 * settings or command-line options into setOption calls on an encoder handle. BindEncoder always
 * releases any earlier binding first, so one api never holds two modules. FinishBinding shows an
 * error and clears the api when the module or any entry point is missing, so a failed bind leaves
 * an empty api. ApplyEncoderOptions sends nothing while setOption is unbound. Color depths unknown
 * by text or code fall back to the first table entry.
 */
#include "engine/encoder_binding.h"

#include "platform/dynamic_library.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace engine {
namespace {

// Binds ordinals 1..5 in order, stopping at the first missing entry point.
bool BindEntryPoints(EncoderApi& api) {
    void* module = api.module;
    // Each lookup sits in its test so binding stops at the first null; entries found before it are
    // cleared by FinishBinding's ReleaseEncoder.
    if (!(api.create = reinterpret_cast<RendixCreateFn>(platform::FindLibrarySymbol(module, "rendixCreate"))))
        return false;
    if (!(api.addImage = reinterpret_cast<RendixAddImageFn>(platform::FindLibrarySymbol(module, "rendixAddImage"))))
        return false;
    if (!(api.setOption = reinterpret_cast<RendixSetOptionFn>(platform::FindLibrarySymbol(module, "rendixSetOption"))))
        return false;
    if (!(api.run = reinterpret_cast<RendixRunFn>(platform::FindLibrarySymbol(module, "rendixRun")))) return false;
    if (!(api.release = reinterpret_cast<RendixReleaseFn>(platform::FindLibrarySymbol(module, "rendixRelease"))))
        return false;
    return true;
}

bool FinishBinding(EncoderApi& api) {
    // Succeeds only with a loaded module and every entry point bound; otherwise the user is told
    // and the api is emptied.
    if (api.module && BindEntryPoints(api)) return true;
    platform::ShowMessage("Error", std::string("Can't find dynamic library: ") + kEncoderLibraryName + ",please reinstall!",
                          platform::MessageIcon::Stop, platform::MessageButtons::Ok);
    ReleaseEncoder(api);
    return false;
}

// Numeric options travel in the value argument with no text.
void Send(const EncoderApi& api, int handle, int id, int value) { api.setOption(handle, id, nullptr, value, 0); }

void SendColorDepth(const EncoderApi& api, int handle, const ColorDepth& depth) {
    // Grayscale goes before the bit depth and only when the depth asks for it.
    if (depth.grayscale) Send(api, handle, EncoderOption_Grayscale, 1);
    Send(api, handle, EncoderOption_BitsPerPixel, depth.bitsPerPixel);
}

}  // namespace

// Codes matching no case are passed on unchanged as TIFF compression values.
int TiffCompressionFromCommandLine(int commandLineCode) {
    switch (commandLineCode) {
        case CommandLineCompression_None: return TiffCompression_None;
        case CommandLineCompression_Lzw: return TiffCompression_Lzw;
        case CommandLineCompression_Jpeg: return TiffCompression_Jpeg;
        case CommandLineCompression_PackBits: return TiffCompression_PackBits;
        case CommandLineCompression_G4: return TiffCompression_CcittG4;
        case CommandLineCompression_G3: return TiffCompression_CcittG3;
        case CommandLineCompression_Rle: return TiffCompression_Rle;
        default: return commandLineCode;
    }
}

// Matches ASCII case-insensitively; text matching no entry gives the first entry.
const ColorDepth& ColorDepthFromText(std::string_view colorText) {
    for (const ColorDepth& depth : kColorDepths)
        if (platform::EqualIgnoringAsciiCase(colorText, depth.colorText)) return depth;
    return kColorDepths[0];
}

const ColorDepth& ColorDepthFromCode(int commandLineCode) {
    for (const ColorDepth& depth : kColorDepths)
        if (depth.commandLineCode == commandLineCode) return depth;
    return kColorDepths[0];
}

bool BindEncoder(EncoderApi& api) {
    ReleaseEncoder(api);
    // The copy beside the program is tried first; only if it will not load is the bare name left
    // to the system's library search.
    api.module = platform::LoadDynamicLibrary(platform::ProgramFolder() + kEncoderLibraryName);
    if (!api.module) api.module = platform::LoadDynamicLibrary(kEncoderLibraryName);
    return FinishBinding(api);
}

bool BindEncoder(EncoderApi& api, const std::string& libraryPath) {
    ReleaseEncoder(api);
    api.module = platform::LoadDynamicLibrary(libraryPath);
    return FinishBinding(api);
}

void ReleaseEncoder(EncoderApi& api) {
    platform::UnloadDynamicLibrary(api.module);
    // Resetting to a default EncoderApi leaves every pointer empty, which ApplyEncoderOptions
    // tests through setOption.
    api = EncoderApi{};
}

void ApplyEncoderOptions(const EncoderApi& api, int handle, const ConversionSettings& settings,
                         bool sendCustomSize) {
    if (!api.setOption) return;
    // A custom size goes only when the caller asks for it and the settings turn it on.
    if (sendCustomSize && settings.customSize == 1) {
        Send(api, handle, EncoderOption_Width, settings.customWidth);
        Send(api, handle, EncoderOption_Height, settings.customHeight);
    }
    Send(api, handle, EncoderOption_XDpi, settings.xDpi);
    Send(api, handle, EncoderOption_YDpi, settings.yDpi);
    Send(api, handle, EncoderOption_Compression, settings.tiffCompression);
    SendColorDepth(api, handle, ColorDepthFromText(settings.colorText));
    // formatIndex counts from zero, so index 0 is sent as format 1; quality goes only for JPEG and
    // TIFF, each from its own setting.
    Send(api, handle, EncoderOption_Format, settings.formatIndex + 1);
    if (settings.formatIndex + 1 == ImageFormat_Jpeg) Send(api, handle, EncoderOption_Quality, settings.jpegQuality);
    if (settings.formatIndex + 1 == ImageFormat_Tiff) Send(api, handle, EncoderOption_Quality, settings.tiffQuality);
}

void ApplyEncoderOptions(const EncoderApi& api, int handle, CommandLineImageOptions& options) {
    if (!api.setOption) return;
    Send(api, handle, EncoderOption_XDpi, options.xDpi);
    Send(api, handle, EncoderOption_YDpi, options.yDpi);
    Send(api, handle, EncoderOption_Compression, TiffCompressionFromCommandLine(options.tiffCompression));
    Send(api, handle, EncoderOption_Format, options.imageFormat);
    Send(api, handle, EncoderOption_Quality, options.quality);
    // The depth is read before any change; JPEG keeps only 7 or 24 and GIF only 1, 3, 4, 7 or 8,
    // anything else becoming 24 or 8 (JPEG with 8 becomes 24). The adjusted depth is written back
    // to options, so the caller sees it.
    const int code = options.colorDepth;
    if (options.imageFormat == ImageFormat_Jpeg && code != 7 && code != 24) options.colorDepth = 24;
    if (options.imageFormat == ImageFormat_Gif && code != 1 && code != 3 && code != 4 && code != 7 && code != 8)
        options.colorDepth = 8;
    SendColorDepth(api, handle, ColorDepthFromCode(options.colorDepth));
}

}  // namespace engine
