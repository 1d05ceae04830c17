#include "output_placement.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/signal_cleanup.h"  // ReservedOutput holds one
#include "platform/text.h"

namespace engine {

namespace {

// Whether file and the folder that is to hold target are on one file system.
bool SameFileSystem(const std::string& file, const std::string& target) {
    const std::string folder = platform::SplitPath(target).folder;
    platform::FileIdentity a, b;
    return platform::IdentifyFile(file, a) && platform::IdentifyFile(folder.empty() ? "." : folder, b) &&
           a.device == b.device;
}

}  // namespace

void OutputPlacement::Place(const std::string& staged, const std::string& wanted) {
    ReservedOutput name =
        ReserveOutputPath(wanted, policy_.existingFilePolicy, &runOutputs_, policy_.askSaveAs, policy_.outputFormat);
    // An output whose name is on another file system than the page folder is
    // copied there, so it needs room there too.
    if (!SameFileSystem(staged, name.Path()) &&
        !room_(platform::SplitPath(name.Path()).folder,
               static_cast<std::uint64_t>(std::max(0LL, platform::FileSize(staged))))) {
        allWritten_ = false;
        return;
    }
    if (services_.afterClaim) services_.afterClaim(name.Path());
    const int error = name.Commit(staged);
    if (error != 0) {
        allWritten_ = false;
        note_("Cannot write " + name.Path() + ": " + platform::ErrorText(error));
        return;
    }
    written_.push_back(name.Path());
}

std::string OutputPlacement::RemoveWritten() {
    std::vector<std::string> kept;
    std::string unremoved;
    for (const std::string& output : written_) {
        if (platform::DeleteFile(output)) continue;
        unremoved += "; " + EscapeLogText(output) + " could not be removed: " + platform::ErrorText(errno);
        kept.push_back(output);
    }
    written_ = std::move(kept);
    return unremoved;
}

}  // namespace engine
