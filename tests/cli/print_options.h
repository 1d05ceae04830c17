// Readable gtest output for the option record.
#pragma once

#include <ostream>

#include "cli/options.h"

namespace cli {

// gtest finds PrintTo in namespace cli through argument-dependent lookup, so a failed comparison
// of CommandLineOptions prints every field. The two strings are set in single quotes so leading or
// trailing blanks show.
inline void PrintTo(const CommandLineOptions& o, std::ostream* os) {
    *os << "{imageFormat=" << o.imageFormat << " ext=" << o.outputExtension << " colorDepth=" << o.colorDepth
        << " tiffCompression=" << o.tiffCompression << " quality=" << o.quality << " xDpi=" << o.xDpi
        << " yDpi=" << o.yDpi << " multiPage=" << o.multiPage << " includeSubfolders=" << o.includeSubfolders
        << " keepFolderStructure=" << o.keepFolderStructure << " deleteSource=" << o.deleteSource
        << " overwriteExisting=" << o.overwriteExisting << " openOutputFolder=" << o.openOutputFolder
        << " outputFolder='" << o.outputFolder << "' logEnabled=" << o.logEnabled << " logFilePath='"
        << o.logFilePath << "'}";
}

}  // namespace cli
