// engine::RunInterpreter: finds the resident PCL fonts beside the program and
// runs our GhostPCL top level (gpcl_top.c), one call at a time, refusing any
// page whose file would eat into the free-space reserve of the page folder's
// file system.
#include "engine/interpreter/entry.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
std::string PageFolderOf(const std::vector<std::string>& arguments) {
    constexpr std::string_view kSwitch = "-sOutputFile=";
    std::string pattern;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i].starts_with(kSwitch)) pattern = arguments[i].substr(kSwitch.size());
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
    PageBacklog backlog;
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
extern "C" void TellPagesWritten(void* data, long pages) {
    try {
        (*static_cast<const PagesWrittenSink*>(data))(static_cast<int>(pages));
    } catch (...) {
    }
}

}  // namespace

int RunInterpreter(const InterpreterRequest& request) {
    static std::mutex interpreterLock;
    std::lock_guard<std::mutex> hold(interpreterLock);

    const InterpreterMessageSink& messages = request.messages;
    int* pageCount = request.counters ? &request.counters->pageCount : nullptr;
    int* fileNumber = request.counters ? &request.counters->fileNumber : nullptr;
    const std::vector<std::string>& arguments = request.arguments;
    const int argc = static_cast<int>(arguments.size());
    const std::string fonts = ResidentFontFolder();
    // GhostPCL crashes when its fonts are missing: refuse instead. Courier is
    // the default font every PCL job starts with.
    if (argc > 1 && !platform::IsRegularFile(fonts + "NimbusMono-Regular.ttf")) {
        if (fileNumber != nullptr) *fileNumber = 1;
        if (pageCount != nullptr) *pageCount = 0;
        ReportMessage(messages, "Resident PCL fonts not found in " + fonts + "\n");
        return -1;
    }
    // The interpreter takes its arguments as a C program does.
    std::vector<std::string> owned = arguments;
    std::vector<char*> argv;
    for (std::string& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);

    GpclMessages sink{nullptr, nullptr};
    if (messages) sink = GpclMessages{ToSink, const_cast<InterpreterMessageSink*>(&messages)};
    const std::string folder = PageFolderOf(arguments);
    PageSpace space{folder, argc > 1 ? arguments.back() : "", messages, PageBacklog(folder, request.takesPages)};
    GpclSetPageCheck(space.folder.empty() ? nullptr : CheckPageSpace, &space);
    if (request.pagesWritten)
        GpclSetPagesWritten(TellPagesWritten, const_cast<PagesWrittenSink*>(&request.pagesWritten));
    const int result = GpclRun(argc, argv.data(), pageCount, fileNumber, fonts.c_str(), sink);
    GpclSetPagesWritten(nullptr, nullptr);
    GpclSetPageCheck(nullptr, nullptr);
    return result;
}

}  // namespace engine
