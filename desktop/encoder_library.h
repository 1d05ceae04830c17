// Binding librendix.so for a page: the user is told when it cannot be found.
#pragma once

#include <optional>
#include <string>

#include "engine/conversion/encoder_binding.h"

namespace desktop {

// engine::BindEncoder (libraryPath "": beside the program, else the system's
// search path); on failure shows engine::kEncoderMissingText (caption
// "Error", stop icon, OK) and returns nothing.
std::optional<engine::EncoderLibrary> BindEncoderOrTell(const std::string& libraryPath = {});

}  // namespace desktop
