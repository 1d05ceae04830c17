// Output names: the extension tables, the existing-file policy, numbered free
// names and the kept-folder-structure rule.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "rendix/rendix.h"

namespace platform {
class RemoveOnSignal;
}

namespace engine {

// What to do when an output name is already taken.
enum ExistingFilePolicy : int {
    ExistingFilePolicy_AskAlways = 0,
    ExistingFilePolicy_Overwrite = 1,
    ExistingFilePolicy_CreateNewFile = 2,  // the default
};

// The policy a stored "exists" value names; any other value acts as Create new file.
constexpr ExistingFilePolicy ExistingFilePolicyFromValue(int value) {
    return value == ExistingFilePolicy_AskAlways || value == ExistingFilePolicy_Overwrite
               ? static_cast<ExistingFilePolicy>(value)
               : ExistingFilePolicy_CreateNewFile;
}

// Per-page output extension of the desktop pages by formatIndex, with its dot
// (".bmp" ... ".pcx"). An index outside 0..7 gives ".tif", the default type's.
std::string DesktopExtension(int formatIndex);

// The Save As dialog of "Ask always": given the taken name and the format of
// the output, it returns the path the user chose, or nothing on Cancel.
using SaveAsPrompt = std::function<std::optional<std::string>(const std::string& candidate, RendixFormat format)>;

// True when the name is taken: any directory entry of that name, including one
// that cannot be opened for reading.
bool OutputNameTaken(const std::string& path);

// The first name folder + base + number (at least three digits, from 001, no
// upper bound) + extension that is not taken.
std::string MakeNumberedPath(const std::string& path);

// The output names one run has claimed: a command-line batch, a desktop batch
// or one monitor pass. Such a name counts as taken for the rest of the run
// whatever the existing-file policy, so two inputs of the same name never
// write over each other's outputs.
class RunOutputs {
public:
    bool Contains(const std::string& path) const;
    void Add(const std::string& path);

private:
    // The folder's identity and the name in it, so that any spelling of the
    // path ("a/./x", "L/../x", through a link) finds the same entry.
    std::set<std::string> names_;
    static std::string Key(const std::string& path);
};

// The name chosen for one output, claimed as it is chosen: unless the output
// is to write over an existing file, a hidden claim file beside the name
// (".<name>.claim", naming the claiming process) holds it, so a conversion
// running at the same time takes another number instead of writing there.
// Nothing appears under the name itself until Commit moves the written
// output in, and that move never replaces a file that appeared meanwhile.
// Destroyed uncommitted, or on a stop signal, the claim file goes; the claims
// of processes killed outright are swept by the next claim in that folder.
class ReservedOutput {
public:
    ReservedOutput() = default;
    // A name taken without a claim; replace: Commit writes over what is there.
    ReservedOutput(std::string path, bool replace);
    ~ReservedOutput();
    ReservedOutput(ReservedOutput&&) noexcept;
    ReservedOutput& operator=(ReservedOutput&&) noexcept;

    const std::string& Path() const { return path_; }
    // Moves the written output (on any file system) to the name and lets the
    // claim go. 0, or the errno value of the move (EEXIST when a file took the
    // name meanwhile); the written output then stays where it was.
    int Commit(const std::string& written);
    // The output was written at the name itself: the claim goes, the name stays.
    void Keep();

    // Claims name for this process when it is free: 0, EEXIST when it is
    // there or claimed by a living process, or the errno value that kept the
    // claim file from being made.
    static int Claim(const std::string& name, ReservedOutput& claim);

private:
    void Release();
    std::string path_;
    std::string claimFile_;  // "" when nothing was claimed
    bool replace_ = false;
    std::unique_ptr<platform::RemoveOnSignal> onSignal_;
};

// The hidden claim file that holds path: ".<name>.claim" beside it (a long
// name is cut and given a hash of the whole, so the claim name still fits).
std::string ClaimFileOf(const std::string& path);

// Called by a sweep with a claim file it has judged abandoned, before it
// removes it (a test seam).
using ClaimSweepHook = std::function<void(const std::string& claimFile)>;

// Removes, in folder, the claim files whose owners are gone (processes of
// this host that no longer run, of an earlier boot, or whose id now names a
// process started at another time; and empty ones left for a long time), with
// the hidden partial copies of the names they held.
void SweepAbandonedClaims(const std::string& folder, const ClaimSweepHook& judged = {});

// The name to write for candidate, claimed: the candidate itself when it is
// free (neither there nor claimed by a living process); otherwise by policy
// the candidate (Overwrite), the prompt's answer (Ask
// always; Cancel or no prompt gives a numbered name) or the first numbered
// name that can be claimed. Names in run (when given) count as taken whatever
// the policy; the chosen name is added to run. The prompt is told format.
ReservedOutput ReserveOutputPath(const std::string& candidate, ExistingFilePolicy policy, RunOutputs* run,
                                 const SaveAsPrompt& askSaveAs = {}, RendixFormat format = RENDIX_FORMAT_TIFF);

// The kept-structure output folder of an input in inputFolder, created: when
// inputFolder starts with inputRoot, that leading root is replaced by
// outputRoot (only the leading one); otherwise outputRoot. Both roots are
// taken as folders (a missing trailing '/' is added), and so is the result.
std::string KeptStructureFolder(const std::string& inputFolder, const std::string& inputRoot,
                                const std::string& outputRoot);

}  // namespace engine
