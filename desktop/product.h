// The product's own texts shared by the desktop windows.
#pragma once

namespace desktop {

// Caption of the main window and of the program's message boxes.
inline constexpr const char* ProductCaption = "Pixmora Converter";

}  // namespace desktop
