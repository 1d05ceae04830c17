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
// is to write over an existing file, the name is created exclusively as an
// empty file, so a conversion running at the same time takes another number
// instead of replacing it. Destroyed without Keep(), the empty claim is
// removed again (the encoder did not write it); a stop signal removes it too.
class ReservedOutput {
public:
    ReservedOutput() = default;
    ReservedOutput(std::string path, bool claimed);
    ~ReservedOutput();
    ReservedOutput(ReservedOutput&&) noexcept;
    ReservedOutput& operator=(ReservedOutput&&) noexcept;

    const std::string& Path() const { return path_; }
    // The output was written: the name stays.
    void Keep();

private:
    void Release();
    std::string path_;
    bool claimed_ = false;
    unsigned long long device_ = 0, inode_ = 0;
    std::unique_ptr<platform::RemoveOnSignal> onSignal_;
};

// The name to write for candidate, claimed: the candidate itself when it is
// free; otherwise by policy the candidate (Overwrite), the prompt's answer (Ask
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
