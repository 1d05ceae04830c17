// The image-encoding library librendix.so as the engine sees it: its six C
// entry points, typed from the library's own declarations and bound at run
// time (see encoder_binding.h). The codes the options carry are the ones
// rendix/rendix.h declares.
#pragma once

#include "rendix/rendix.h"

namespace engine {

// The entry points of one loaded library (or of test stand-ins).
struct EncoderApi {
    decltype(&rendixCreate) create = nullptr;
    decltype(&rendixAddImage) addImage = nullptr;
    decltype(&rendixSetOption) setOption = nullptr;
    decltype(&rendixRun) run = nullptr;  // RENDIX_OK, or a negative RendixStatus
    decltype(&rendixRelease) release = nullptr;
    decltype(&rendixAppendImage) appendImage = nullptr;  // RENDIX_OK, or a negative RendixStatus

    bool IsBound() const { return create && addImage && setOption && run && release && appendImage; }
};

}  // namespace engine
