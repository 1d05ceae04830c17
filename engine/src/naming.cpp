/*
 * Chooses and claims output file names. ReserveOutputPath tries the candidate first. Depending on
 * the existing-file policy, it then uses a save-as answer or numbered names, claiming each one by
 * creating it exclusively. A ReservedOutput owns such an empty claim: it records the file's device
 * and inode and registers it for removal on a stop signal. On Release it deletes the file only if
 * it is still that same empty file, while Keep hands the file over instead. RunOutputs records
 * each name chosen in a run by folder identity plus file name, so the run does not choose it
 * again.
 */
#include "engine/naming.h"

#include <cerrno>
#include <utility>

#include "engine/formats.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/signal_cleanup.h"

namespace engine {

std::string DesktopExtension(int formatIndex) {
    const OutputFormat* format = FormatAtDesktopIndex(formatIndex);
    return std::string(".") + (format ? *format : DefaultOutputFormat()).extension;
}

bool OutputNameTaken(const std::string& path) {
    return platform::NameTaken(platform::FullPath(path));
}

namespace {
// "%s%s%s%03d%s": folder, base name, n with at least three digits, extension.
std::string NumberedName(const platform::PathParts& parts, unsigned long long n) {
    std::string digits = std::to_string(n);
    // Pads to three digits only: n = 7 gives base007, n = 1234 gives base1234.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return parts.folder + parts.baseName + digits + parts.extension;
}
}  // namespace

std::string MakeNumberedPath(const std::string& path) {
    const platform::PathParts parts = platform::SplitPath(path);
    // Counting from 1 yields the lowest free number: with only report.pdf present this returns
    // report001.pdf.
    for (unsigned long long n = 1;; ++n) {
        std::string name = NumberedName(parts, n);
        if (!OutputNameTaken(name)) return name;
    }
}

std::string RunOutputs::Key(const std::string& path) {
    const std::string full = platform::FullPath(path);
    const platform::PathParts parts = platform::SplitPath(full);
    platform::FileIdentity folder;
    // The key is the folder's device and inode, so two paths to the same folder give the same key;
    // a folder that cannot be identified falls back to its full path.
    if (!platform::IdentifyFile(parts.folder.empty() ? "." : parts.folder, folder)) return "path:" + full;
    return std::to_string(folder.device) + ":" + std::to_string(folder.inode) + "/" + parts.baseName + parts.extension;
}

bool RunOutputs::Contains(const std::string& path) const { return names_.count(Key(path)) > 0; }

void RunOutputs::Add(const std::string& path) { names_.insert(Key(path)); }

ReservedOutput::ReservedOutput(std::string path, bool claimed) : path_(std::move(path)), claimed_(claimed) {
    platform::FileIdentity id;
    // A claim whose file cannot be identified is not held, so it is never deleted.
    if (claimed_ && platform::IdentifyFile(path_, id)) {
        device_ = id.device;
        inode_ = id.inode;
        onSignal_ = std::make_unique<platform::RemoveOnSignal>(platform::FullPath(path_),
                                                               platform::RemoveOnSignal::Kind::EmptyFile);
    } else {
        claimed_ = false;
    }
}

ReservedOutput::~ReservedOutput() { Release(); }

ReservedOutput::ReservedOutput(ReservedOutput&& other) noexcept { *this = std::move(other); }

ReservedOutput& ReservedOutput::operator=(ReservedOutput&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        // The source is left unclaimed, so only this object may delete the file.
        claimed_ = std::exchange(other.claimed_, false);
        device_ = other.device_;
        inode_ = other.inode_;
        onSignal_ = std::move(other.onSignal_);
    }
    return *this;
}

// Giving up the claim means the file stays both on Release and on a stop signal.
void ReservedOutput::Keep() {
    claimed_ = false;
    onSignal_.reset();
}

void ReservedOutput::Release() {
    // The signal registration is dropped in every case, even when nothing is claimed.
    onSignal_.reset();
    if (!claimed_) return;
    claimed_ = false;
    // Only our own empty claim goes: never a file someone has written there since.
    platform::FileIdentity id;
    if (platform::IdentifyFile(path_, id) && id.device == device_ && id.inode == inode_ &&
        platform::FileSize(path_) == 0)
        platform::DeleteFile(path_);
}

namespace {
// Creates name exclusively and registers the claim for removal on a stop
// signal in one step that no signal can split. 0, or the errno value.
int Claim(const std::string& name, RunOutputs* run, ReservedOutput& claim) {
    platform::HoldStopSignals hold;
    const int error = platform::CreateFileExclusive(name);
    if (error == 0) {
        if (run) run->Add(name);
        claim = ReservedOutput(name, true);
    }
    return error;
}
}  // namespace

ReservedOutput ReserveOutputPath(const std::string& candidate, ExistingFilePolicy policy, RunOutputs* run,
                                 const SaveAsPrompt& askSaveAs, RendixFormat format) {
    auto ours = [&](const std::string& name) { return run != nullptr && run->Contains(name); };
    auto chosen = [&](std::string name, bool claimed) {
        if (run) run->Add(name);
        return ReservedOutput(std::move(name), claimed);
    };
    ReservedOutput claim;
    // A name this run already chose is not claimed again; it goes straight to the prompt or to
    // numbering.
    if (!ours(candidate)) {
        const int error = Claim(candidate, run, claim);
        if (error == 0) return claim;
        // The encoder reports a name that cannot be written at all.
        if (error != EEXIST) return chosen(candidate, false);
        // Overwrite returns the existing name unclaimed, so Release never deletes the file already
        // there.
        if (policy == ExistingFilePolicy_Overwrite) return chosen(candidate, false);
    }
    // An absent or empty answer falls through to numbering.
    if (policy == ExistingFilePolicy_AskAlways && askSaveAs) {
        std::optional<std::string> answer = askSaveAs(candidate, format);
        if (answer && !answer->empty()) return chosen(*answer, false);
    }
    const platform::PathParts parts = platform::SplitPath(candidate);
    for (unsigned long long n = 1;; ++n) {
        std::string name = NumberedName(parts, n);
        // Numbers this run already chose are skipped without touching the disk.
        if (ours(name)) continue;
        const int error = Claim(name, run, claim);
        if (error == 0) return claim;
        // Any error other than EEXIST ends the search with that name, unclaimed.
        if (error != EEXIST) return chosen(std::move(name), false);
    }
}

std::string KeptStructureFolder(const std::string& inputFolder, const std::string& inputRoot,
                                const std::string& outputRoot) {
    const std::string root = platform::WithTrailingSlash(inputRoot);
    std::string folder = platform::WithTrailingSlash(outputRoot);
    // Only an input folder under inputRoot keeps its relative part: with root /in/ and folder
    // /in/a/b/ the result is outputRoot/a/b/, and any other folder maps to outputRoot itself.
    if (!root.empty() && inputFolder.compare(0, root.size(), root) == 0) folder += inputFolder.substr(root.size());
    folder = platform::WithTrailingSlash(folder);
    // The folder is created on every call, whether or not it exists.
    platform::CreateDirectoryPath(folder);
    return folder;
}

}  // namespace engine
