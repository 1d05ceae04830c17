// Print files as inputs: which names are converted, and the order a folder's
// files are taken in (the order a user sees the folder listed).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// True for a name ending in ".pcl", ".pxl", ".px3" or ".prn" in any case.
bool IsSupportedInput(const std::string& path);

// The names of the supported regular files of folder (links followed),
// sorted as a listing is shown (platform::ListingOrderLess); an unreadable
// folder gives none. Only regular files: a pipe or device named like a print
// file would block the interpreter for ever.
std::vector<std::string> SupportedFilesIn(const std::string& folder);

// The folders an input folder stands for, each with its supported files: root,
// and with subfolders every folder below it, depth first in listing order
// (platform::ListTreeFolders: linked folders are never walked into; enter,
// when given, picks by name the subfolders walked into). visit gets each
// folder (ending with '/') and its SupportedFilesIn names, one folder at a
// time as the walk reaches it.
using InputFolderVisit = std::function<void(const std::string& folder, const std::vector<std::string>& names)>;
void ForEachInputFolder(const std::string& root, bool subfolders, const InputFolderVisit& visit,
                        const std::function<bool(const std::string& name)>& enter = {});

}  // namespace engine
