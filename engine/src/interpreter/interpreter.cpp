// engine::RunInterpreter: finds the resident PCL fonts beside the program and
// runs our GhostPCL top level (gpcl_top.c), one call at a time, refusing any
// page whose file would eat into the free-space reserve of the page folder's
// file system.
#include "engine/interpreter/entry.h"

#include <mutex>
#include <string>
#include <string_view>

#include "engine/files/free_space.h"
#include "engine/files/page_files.h"
#include "gpcl_top.h"
#include "page_backlog.h"
#include "platform/paths.h"

namespace engine {
namespace {

// The fonts live in "fonts/" beside the program: in the build tree, and where
// an installation puts the programs (lib/pixmora-converter/, reached through
// the links in bin/, which the program folder resolves).
std::string ResidentFontFolder() { return platform::ProgramFolder() + "fonts/"; }

void ToSink(void* context, const char* text, int length) {
    if (length > 0) (*static_cast<const InterpreterMessageSink*>(context))(std::string_view(text, length));
}

// The folder of the page files: the -sOutputFile= pattern up to its last '/',
// with the pattern's doubled percent signs made single. "" when none is given.
std::string PageFolderOf(int argc, char** argv) {
    constexpr std::string_view kSwitch = "-sOutputFile=";
    std::string pattern;
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && std::string_view(argv[i]).starts_with(kSwitch)) pattern = argv[i] + kSwitch.size();
    const std::size_t slash = pattern.rfind('/');
    if (slash == std::string::npos) return "";
    std::string folder;
    for (std::size_t i = 0; i <= slash; ++i) {
        folder.push_back(pattern[i]);
        if (pattern[i] == '%' && i + 1 <= slash && pattern[i + 1] == '%') ++i;
    }
    return folder;
}

struct PageSpace {
    std::string folder;
    std::string input;  // the last argument
    const InterpreterMessageSink& messages;
    PageBacklog backlog{folder, PagesWrittenListener::TakesPages()};
};

// Before a page file is written: the backlog is waited for, then the room for
// the page with its copies (a further copy of a page comes with copies 1) is
// judged with the page files still on disk. The message names the input and
// the temporary folder whose file system is short of room (the page folder
// inside it is private).
extern "C" int CheckPageSpace(void* data, int width, int height, int copies) {
    auto& space = *static_cast<PageSpace*>(data);
    const std::string temp = TempFolderOfPageFolder(space.folder);
    const std::uint64_t bytes = PageFileBytes(width, height) * static_cast<std::uint64_t>(copies > 0 ? copies : 1);
    std::string message;
    if (space.backlog.WaitBeforePageFile([&] { return RoomFor(temp, bytes, message); })) return 0;
    ReportMessage(space.messages, space.input + ": " + message + "\n");
    return -1;
}

// The interpreter is C: nothing may unwind through it.
extern "C" void TellPagesWritten(void*, long pages) {
    try {
        PagesWrittenListener::Tell(static_cast<int>(pages));
    } catch (...) {
    }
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
        ReportMessage(messages, "Resident PCL fonts not found in " + fonts + "\n");
        return -1;
    }
    GpclMessages sink{nullptr, nullptr};
    if (messages) sink = GpclMessages{ToSink, const_cast<InterpreterMessageSink*>(&messages)};
    PageSpace space{PageFolderOf(argc, argv), argc > 1 && argv[argc - 1] ? argv[argc - 1] : "", messages};
    GpclSetPageCheck(space.folder.empty() ? nullptr : CheckPageSpace, &space);
    GpclSetPagesWritten(TellPagesWritten, nullptr);
    const int result = GpclRun(argc, argv, pageCount, fileNumber, fonts.c_str(), sink);
    GpclSetPagesWritten(nullptr, nullptr);
    GpclSetPageCheck(nullptr, nullptr);
    return result;
}

}  // namespace engine
