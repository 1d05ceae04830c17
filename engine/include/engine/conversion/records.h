// The two plain records the desktop pages hand to the conversion engine.
// Texts are held whole (UTF-8, no fixed width): a path or setting value is never
// cut to fit. Where a text is used as a path, the file system's own limits apply
// and an over-long path fails as the file system reports it.
#pragma once

#include <string>

namespace engine {

// Image settings of one conversion run. Defaults are those of a fresh Settings.ini.
struct ConversionSettings {
    std::string sizeType = "A4";                   // paper-size choice text ("A0".."Custom"); saved only
    std::string colorText = "High Color (24bits)"; // colours choice text; saved only
    int colorDepth = 24;                           // the colour choice's code (ColorDepth); decides depth and grey
    int customSize = 0;                            // 1: send customWidth/customHeight (convert page only)
    int customWidth = 594;
    int customHeight = 842;
    int xDpi = 150;
    int yDpi = 150;
    int formatIndex = 6;                           // 0 BMP 1 EMF 2 WMF 3 JPEG 4 PNG 5 GIF 6 TIFF 7 PCX
    int colorIndex = 0;                            // position in the colours list; saved only
    int jpegQuality = 75;
    int tiffCompression = 2;                       // 0 None 1 LZW 2 Packbits 3 RLE 4 G3 5 G4 6 JPEG
    int tiffQuality = 75;
    int multiPage = 0;                             // 1: one multi-page TIFF per input (formatIndex 6)

    // The all-zero record the pages start from before they fill it
    // ("sets the whole record to zero"): empty texts and zero numbers.
    static ConversionSettings Zeroed() {
        ConversionSettings s;
        s.sizeType.clear();
        s.colorText.clear();
        s.colorDepth = 0;
        s.customSize = s.customWidth = s.customHeight = 0;
        s.xDpi = s.yDpi = 0;
        s.formatIndex = s.colorIndex = 0;
        s.jpegQuality = s.tiffCompression = s.tiffQuality = 0;
        s.multiPage = 0;
        return s;
    }

    bool operator==(const ConversionSettings&) const = default;
};

// One input of a folder scan (monitor).
struct FileEntry {
    std::string sourcePath;

    bool operator==(const FileEntry&) const = default;
};

}  // namespace engine
