/*
 * Binds the encoder library, from the given path or by the default lookup when the path is empty,
 * and shows a stop message when binding fails.
 */
#include "encoder_library.h"

#include "platform/message.h"

namespace desktop {

std::optional<engine::EncoderLibrary> BindEncoderOrTell(const std::string& libraryPath) {
    std::optional<engine::EncoderLibrary> library =
        libraryPath.empty() ? engine::BindEncoder() : engine::BindEncoder(libraryPath);
    if (!library)
        platform::ShowMessage("Error", engine::kEncoderMissingText, platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok);
    return library;
}

}  // namespace desktop
