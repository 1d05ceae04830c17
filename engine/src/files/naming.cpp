#include "engine/files/naming.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "engine/conversion/formats.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process_mark.h"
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
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return parts.folder + parts.baseName + digits + parts.extension;
}
}  // namespace

std::string MakeNumberedPath(const std::string& path) {
    const platform::PathParts parts = platform::SplitPath(path);
    for (unsigned long long n = 1;; ++n) {
        std::string name = NumberedName(parts, n);
        if (!OutputNameTaken(name)) return name;
    }
}

std::string RunOutputs::Key(const std::string& path) {
    const std::string full = platform::FullPath(path);
    const platform::PathParts parts = platform::SplitPath(full);
    platform::FileIdentity folder;
    if (!platform::IdentifyFile(parts.folder.empty() ? "." : parts.folder, folder)) return "path:" + full;
    return std::to_string(folder.device) + ":" + std::to_string(folder.inode) + "/" + parts.baseName + parts.extension;
}

bool RunOutputs::Contains(const std::string& path) const { return names_.count(Key(path)) > 0; }

void RunOutputs::Add(const std::string& path) { names_.insert(Key(path)); }

namespace {

constexpr const char* kClaimSuffix = ".claim";
// An empty claim is one whose owner died between making it and writing who
// it is; left this long, it is taken as abandoned.
constexpr long long kEmptyClaimAbandonedNs = 10LL * 60 * 1000000000LL;

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

// A field of a claim: "-" stands for an unknown value.
std::string Field(const std::string& value) { return value.empty() ? "-" : value; }

// "<pid> <host> <boot id> <start ticks> <pid namespace>\n": who holds a
// claim. Builds before the last three fields wrote the first two only.
std::string ClaimOwnerText() {
    const platform::ProcessMark own = platform::OwnProcessMark();
    return std::to_string(own.pid) + " " + Field(HostName()) + " " + Field(own.boot) + " " +
           std::to_string(own.startTicks) + " " + Field(own.pidNamespace) + "\n";
}

bool ClaimAbandoned(const std::string& claimFile) {
    std::string text;
    if (!platform::ReadSmallFile(claimFile, 512, text)) return false;
    if (text.empty()) {
        platform::FileLook look;
        return platform::LookAtFile(claimFile, look) && platform::WallClockNs() - look.modifiedNs > kEmptyClaimAbandonedNs;
    }
    platform::ProcessMark owner;
    char host[256] = {}, boot[64] = {}, pidNamespace[64] = {};
    const int fields = std::sscanf(text.c_str(), "%lld %255s %63s %llu %63s", &owner.pid, host, boot,
                                   &owner.startTicks, pidNamespace);
    if (fields < 1 || owner.pid <= 0) return false;
    // Another host's processes cannot be asked: their claims stand.
    if (fields >= 2 && host != Field(HostName())) return false;
    if (fields >= 3 && std::string(boot) != "-") owner.boot = boot;
    if (fields < 4) owner.startTicks = 0;
    if (fields >= 5 && std::string(pidNamespace) != "-") owner.pidNamespace = pidNamespace;
    return platform::ProcessMarkGone(owner);
}

// The name a claim file holds, as far as it tells it (a long name's first 200
// characters and its hash).
std::string ClaimedName(const std::string& claimName) {
    return claimName.substr(1, claimName.size() - 1 - std::char_traits<char>::length(kClaimSuffix));
}

bool IsClaimName(const std::string& name) {
    return name.size() > 1 + std::char_traits<char>::length(kClaimSuffix) && name[0] == '.' &&
           name.ends_with(kClaimSuffix);
}

// Removes the claim file when its owner is gone, and with it the hidden
// partial copies of the name it held that no one is still writing. The claim
// is renamed aside and judged once more before it goes: two sweepers that
// both judged one stale claim cannot remove the fresh claim that one of them
// made after the other removed the stale one. True when it went.
bool RemoveIfAbandoned(const std::string& claimFile, const ClaimSweepHook& judged) {
    if (!ClaimAbandoned(claimFile)) return false;
    if (judged) judged(claimFile);
    platform::FileSetAside aside(claimFile);
    if (aside.Error() != 0) return false;
    if (!ClaimAbandoned(aside.AsidePath())) {
        // A live claim; where a third process claimed the name meanwhile,
        // that one holds it and this copy goes.
        if (aside.Restore() == EEXIST) aside.Delete();
        return false;
    }
    aside.Delete();
    const platform::PathParts parts = platform::SplitPath(claimFile);
    const std::string name = ClaimedName(parts.baseName + parts.extension);
    for (const std::string& entry : platform::ListFileNames(parts.folder.empty() ? "." : parts.folder)) {
        const std::string partial = parts.folder + entry;
        if (platform::IsHiddenNameOf(entry, name, "tmp") && !platform::HeldOpenForWriting(partial))
            platform::DeleteFile(partial);
    }
    return true;
}

}  // namespace

std::string ClaimFileOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 200) {
        // FNV-1a of the whole name keeps two long names with one beginning apart.
        unsigned long long hash = 1469598103934665603ULL;
        for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ULL;
        char hex[20];
        std::snprintf(hex, sizeof hex, "%016llx", hash);
        name = name.substr(0, 200) + "-" + hex;
    }
    return folder + "." + name + kClaimSuffix;
}

void SweepAbandonedClaims(const std::string& folder, const ClaimSweepHook& judged) {
    const std::string base = platform::WithTrailingSlash(folder);
    for (const std::string& name : platform::ListFileNames(base))
        if (IsClaimName(name)) RemoveIfAbandoned(base + name, judged);
}

ReservedOutput::ReservedOutput(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {}

int ReservedOutput::Claim(const std::string& name, ReservedOutput& claim) {
    const std::string claimFile = ClaimFileOf(name);
    // The claim file and its removal on a stop signal come into being together.
    platform::HoldStopSignals hold;
    int error = platform::CreateFileExclusive(claimFile, ClaimOwnerText());
    if (error == EEXIST && RemoveIfAbandoned(claimFile, {}))
        error = platform::CreateFileExclusive(claimFile, ClaimOwnerText());
    if (error != 0) return error;
    if (platform::NameTaken(name)) {
        platform::DeleteFile(claimFile);
        return EEXIST;
    }
    claim = ReservedOutput(name, false);
    claim.claimFile_ = claimFile;
    claim.onSignal_ = std::make_unique<platform::RemoveOnSignal>(platform::FullPath(claimFile),
                                                                  platform::RemoveOnSignal::Kind::File);
    return 0;
}

ReservedOutput::~ReservedOutput() { Release(); }

ReservedOutput::ReservedOutput(ReservedOutput&& other) noexcept { *this = std::move(other); }

ReservedOutput& ReservedOutput::operator=(ReservedOutput&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        claimFile_ = std::exchange(other.claimFile_, std::string());
        replace_ = other.replace_;
        onSignal_ = std::move(other.onSignal_);
    }
    return *this;
}

int ReservedOutput::Commit(const std::string& written) {
    const int error =
        platform::MoveFile(written, path_, replace_ ? platform::AtTarget::Replace : platform::AtTarget::KeepExisting);
    if (error == 0) Release();
    return error;
}

void ReservedOutput::Keep() { Release(); }

void ReservedOutput::Release() {
    onSignal_.reset();
    if (!claimFile_.empty()) platform::DeleteFile(claimFile_);
    claimFile_.clear();
}

namespace {
// Claims name (or finds it taken) and adds it to the run. 0, or the errno value.
int Claim(const std::string& name, RunOutputs* run, ReservedOutput& claim) {
    const int error = ReservedOutput::Claim(name, claim);
    if (error == 0 && run) run->Add(name);
    return error;
}

// Each folder's abandoned claims are swept once per process, before its
// first claim.
void SweepOnce(const std::string& candidate) {
    static std::mutex lock;
    static std::set<std::string> swept;
    const std::string folder = platform::SplitPath(platform::FullPath(candidate)).folder;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!swept.insert(folder).second) return;
    }
    SweepAbandonedClaims(folder);
}
}  // namespace

ReservedOutput ReserveOutputPath(const std::string& candidate, ExistingFilePolicy policy, RunOutputs* run,
                                 const SaveAsPrompt& askSaveAs, RendixFormat format) {
    auto ours = [&](const std::string& name) { return run != nullptr && run->Contains(name); };
    // replace: the output may write over what the name holds.
    auto chosen = [&](std::string name, bool replace) {
        if (run) run->Add(name);
        return ReservedOutput(std::move(name), replace);
    };
    SweepOnce(candidate);
    ReservedOutput claim;
    if (!ours(candidate)) {
        const int error = Claim(candidate, run, claim);
        if (error == 0) return claim;
        // The move into place reports a name that cannot be written at all.
        if (error != EEXIST) return chosen(candidate, false);
        if (policy == ExistingFilePolicy_Overwrite) return chosen(candidate, true);
    }
    if (policy == ExistingFilePolicy_AskAlways && askSaveAs) {
        std::optional<std::string> answer = askSaveAs(candidate, format);
        if (answer && !answer->empty()) return chosen(*answer, true);
    }
    const platform::PathParts parts = platform::SplitPath(candidate);
    for (unsigned long long n = 1;; ++n) {
        std::string name = NumberedName(parts, n);
        if (ours(name)) continue;
        const int error = Claim(name, run, claim);
        if (error == 0) return claim;
        if (error != EEXIST) return chosen(std::move(name), false);
    }
}

std::string KeptStructureFolder(const std::string& inputFolder, const std::string& inputRoot,
                                const std::string& outputRoot) {
    const std::string root = platform::WithTrailingSlash(inputRoot);
    std::string folder = platform::WithTrailingSlash(outputRoot);
    if (!root.empty() && inputFolder.compare(0, root.size(), root) == 0) folder += inputFolder.substr(root.size());
    folder = platform::WithTrailingSlash(folder);
    platform::CreateDirectoryPath(folder);
    return folder;
}

}  // namespace engine
