// Output names: the extension tables, the existing-file policy, numbered free
// names, folder creation and the kept-folder-structure rule.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// What to do when an output name is already taken.
enum ExistingFilePolicy : int {
    ExistingFilePolicy_AskAlways = 0,
    ExistingFilePolicy_Overwrite = 1,
    ExistingFilePolicy_CreateNewFile = 2,  // the default; any other value acts as this
};

// Texts of the preferences list, in policy order.
inline constexpr const char* kExistingFilePolicyTexts[] = {"Ask always", "Overwrite", "Create new file"};

// Per-page output extension of the desktop pages by formatIndex, with its dot
// (".bmp" ... ".pcx"). An index outside 0..7 gives ".tif", the default type's.
std::string DesktopExtension(int formatIndex);

// The Save As filter of the "Ask always" dialog by formatIndex, in the
// "description|pattern||" form ("PNG File(*.png)|*.png||"); "" outside 0..7.
std::string SaveAsFilter(int formatIndex);

// The Save As dialog of "Ask always": given the taken name and the filter, it
// returns the path the user chose, or nothing on Cancel.
using SaveAsPrompt = std::function<std::optional<std::string>(const std::string& candidate,
                                                              const std::string& filter)>;

// True when the name is taken: any directory entry of that name, including one
// that cannot be opened for reading.
bool OutputNameTaken(const std::string& path);

// The first name folder + base + number (at least three digits, from 001, no
// upper bound) + extension that is not taken.
std::string MakeNumberedPath(const std::string& path);

// The name to write for candidate: the candidate itself when it is free;
// otherwise by policy the candidate (Overwrite), the prompt's answer (Ask
// always; Cancel or no prompt gives a numbered name) or a numbered name.
std::string ResolveOutputPath(const std::string& candidate, int policy,
                              const SaveAsPrompt& askSaveAs = {}, const std::string& filter = {});

// Creates, from the left, every folder named by the part of path before each
// '/'; what follows the last '/' is not created. Failures are ignored.
void CreateDirectoryPath(const std::string& path);

// The kept-structure output folder: when inputFolder starts with root, that
// leading root is replaced by outputRoot (only the leading one); otherwise
// outputRoot. Both roots end with '/'.
std::string MirrorFolder(const std::string& inputFolder, const std::string& root,
                         const std::string& outputRoot);

}  // namespace engine
