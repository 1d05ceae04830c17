// The product's own texts shared by the desktop windows.
#pragma once

namespace desktop {

// Caption of the main window and of the program's message boxes.
inline constexpr const char* ProductCaption = "Pixmora Converter";
// The maker, named before the product on the About page and in the default
// destination folder (~/Tolvane/Pixmora Converter/).
inline constexpr const char* MakerName = "Tolvane";

}  // namespace desktop
