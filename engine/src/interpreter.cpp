// engine::RunInterpreter: finds the resident PCL fonts beside the program and
// runs our GhostPCL top level (gpcl_top.c), one call at a time.
#include "engine/interpreter.h"

#include <cstdio>
#include <mutex>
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

void ToSink(void* context, const char* text, int length) {
    if (length > 0) (*static_cast<const InterpreterMessageSink*>(context))(std::string_view(text, length));
}

}  // namespace

int RunInterpreter(int argc, char** argv, int* pageCount, int* fileNumber, const InterpreterMessageSink& messages) {
    static std::mutex interpreterLock;
    std::lock_guard<std::mutex> hold(interpreterLock);

    const std::string fonts = ResidentFontFolder();
    // GhostPCL crashes when its fonts are missing: refuse instead. Courier is
    // the default font every PCL job starts with.
    if (argc > 1 && !platform::IsRegularFile(fonts + "NimbusMono-Regular.ttf")) {
        if (fileNumber != nullptr) *fileNumber = 1;
        if (pageCount != nullptr) *pageCount = 0;
        const std::string text = "Resident PCL fonts not found in " + fonts + "\n";
        if (messages)
            messages(text);
        else
            std::fputs(text.c_str(), stderr);
        return -1;
    }
    GpclMessages sink{nullptr, nullptr};
    if (messages) sink = GpclMessages{ToSink, const_cast<InterpreterMessageSink*>(&messages)};
    return GpclRun(argc, argv, pageCount, fileNumber, fonts.c_str(), sink);
}

}  // namespace engine
