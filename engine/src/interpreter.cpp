// engine::RunInterpreter: finds the resident PCL fonts beside the program and
// runs our GhostPCL top level (gpcl_top.c).
#include "engine/interpreter.h"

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
    return GpclRun(argc, argv, pageCount, fileNumber, fonts.c_str());
}

}  // namespace engine
