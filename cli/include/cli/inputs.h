// Turning the -i values of morapixcli into input files.
#pragma once

#include <string>
#include <vector>

#include "engine/files/input_files.h"

namespace cli {

// The input files of a run, in the order they were collected, and for each the
// -i folder it was found under (full path with a trailing '/'), or "no" for a
// file named directly. Entry i of InputRoots belongs to entry i of InputFiles.
struct InputList {
    std::vector<std::string> InputFiles;
    std::vector<std::string> InputRoots;
};

inline constexpr const char* kNoInputRoot = "no";

using engine::IsSupportedInput;

// Adds the input files one -i value names: a readable supported file, or the
// supported files of a folder (with its subfolders when includeSubfolders).
// Wildcards are not expanded. Returns "" when something was added, otherwise
// one line that names the value and says why nothing was (the system's reason
// for a file that cannot be read).
std::string AddInputArgument(const std::string& argument, bool includeSubfolders, InputList& inputs);

// Appends the supported regular files of folder (links followed), sorted as a
// listing is shown, and with subfolders those of every folder below it, depth
// first in listing order (engine::ForEachInputFolder). Linked folders are
// never descended into, so the walk (and -s after it) stays inside the tree;
// files that are links are taken like files. folder gets its trailing '/' in
// place.
void ScanFolder(std::string& folder, const std::string& root, bool subfolders, InputList& inputs);

}  // namespace cli
