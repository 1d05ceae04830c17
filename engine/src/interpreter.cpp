// engine::RunInterpreter: finds the resident PCL fonts beside the program and
// runs our GhostPCL top level (gpcl_top.c).
#include "engine/interpreter.h"

#include <cstdio>
#include <string>

#include "gpcl_top.h"
#include "platform/paths.h"

namespace engine {
namespace {

// The fonts live in "fonts/" beside the program (build tree, portable copy) or,
// for an installed program, in share/pixmora/fonts/ of its installation prefix.
std::string ResidentFontFolder() {
    const std::string programFolder = platform::ProgramFolder();
    for (const char* candidate : {"fonts/", "../share/pixmora/fonts/"}) {
        const std::string folder = programFolder + candidate;
        if (platform::IsDirectory(folder)) return folder;
    }
    return programFolder + "fonts/";
}

}  // namespace

int RunInterpreter(int argc, char** argv, int* pageCount, int* fileNumber) {
    const std::string fonts = ResidentFontFolder();
    // GhostPCL crashes when its fonts are missing: refuse instead. Courier is
    // the default font every PCL job starts with.
    if (argc > 1 && !platform::IsRegularFile(fonts + "NimbusMono-Regular.ttf")) {
        if (fileNumber != nullptr) *fileNumber = 1;
        if (pageCount != nullptr) *pageCount = 0;
        std::fprintf(stderr, "Resident PCL fonts not found in %s\n", fonts.c_str());
        return -1;
    }
    return GpclRun(argc, argv, pageCount, fileNumber, fonts.c_str());
}

}  // namespace engine
