// Where the About page and the update check point: the maker's web server and
// mail domain. Every address travels over https.
#pragma once

namespace desktop {

inline constexpr const char* ProductPageUrl = "https://www.tolvane.com/pixmora-converter/";
inline constexpr const char* SupportMailAddress = "help@tolvane.com";
inline constexpr const char* VersionFileUrl = "https://www.tolvane.com/update/morapix.txt";

// The running program's version: the About page's title and the number the
// update check shows and compares with the version file.
inline constexpr const char* VersionText = "Version: 5.9";
inline constexpr float runningVersion = 5.9f;

}  // namespace desktop
