// The image-encoding library librendix.so as the engine sees it: five C entry
// points, bound at run time (see encoder_binding.h).
#pragma once

namespace engine {

using RendixCreateFn = int (*)();
using RendixAddImageFn = void (*)(int handle, const char* imagePath);
using RendixSetOptionFn = void (*)(int handle, int optionId, const char* text, int value, int reserved);
using RendixRunFn = int (*)(int handle);
using RendixReleaseFn = void (*)(int handle);

// The loaded library and its entry points, in ordinal order 1..5.
struct EncoderApi {
    void* module = nullptr;
    RendixCreateFn create = nullptr;       // 1 rendixCreate
    RendixAddImageFn addImage = nullptr;   // 2 rendixAddImage
    RendixSetOptionFn setOption = nullptr; // 3 rendixSetOption
    RendixRunFn run = nullptr;             // 4 rendixRun: 0 written, negative failed
    RendixReleaseFn release = nullptr;     // 5 rendixRelease

    bool IsBound() const { return create && addImage && setOption && run && release; }
};

// Option ids of rendixSetOption.
enum EncoderOption : int {
    EncoderOption_OutputPath = 1,
    EncoderOption_MultiPageOutputPath = 2,
    EncoderOption_Format = 5,
    EncoderOption_BitsPerPixel = 6,
    EncoderOption_XDpi = 7,
    EncoderOption_YDpi = 8,
    EncoderOption_Quality = 9,
    EncoderOption_Compression = 10,
    EncoderOption_MultiPage = 11,
    EncoderOption_Grayscale = 12,
    EncoderOption_Width = 13,
    EncoderOption_Height = 14,
};

}  // namespace engine
