// Turning the -i values of morapixcli into input files.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/input_files.h"

namespace cli {

// An -i value that yields no file to convert, and why.
struct RefusedInput {
    std::string argument;  // as given
    std::string path;      // its full path (a folder's with a trailing '/')
    std::string why;
};

// The input files of a run, in the order they were collected, and for each the
// -i folder it was found under (full path with a trailing '/'), or "no" for a
// file named directly. Entry i of InputRoots belongs to entry i of InputFiles.
// Each file is taken once, however often and under whatever names it is
// named: a repeat (the same device and inode) is left out and said in repeats.
struct InputList {
    std::vector<std::string> InputFiles;
    std::vector<std::string> InputRoots;
    std::vector<RefusedInput> refused;
    std::vector<std::string> repeats;  // one line per file left out (ProgramLine)
    // The files taken so far, by device and inode, with the path taken.
    std::map<std::pair<unsigned long long, unsigned long long>, std::string> taken;
};

inline constexpr const char* kNoInputRoot = "no";

using engine::IsSupportedInput;

// Adds the input files one -i value names: a readable supported file, or the
// supported files of a folder (with its subfolders when includeSubfolders).
// Wildcards are not expanded. Returns "" when the value named a file to
// convert (taken, or left out as a repeat); otherwise records it in
// inputs.refused and returns one line that names the value and says why it
// yields nothing (the system's reason for a file that cannot be read).
std::string AddInputArgument(const std::string& argument, bool includeSubfolders, InputList& inputs);

// Appends the supported regular files of folder (links followed), sorted as a
// listing is shown, and with subfolders those of every folder below it, depth
// first in listing order (engine::ForEachInputFolder). Linked folders are
// never descended into, so the walk (and -s after it) stays inside the tree;
// files that are links are taken like files. folder gets its trailing '/' in
// place. Returns how many supported files it found, repeats included.
std::size_t ScanFolder(std::string& folder, const std::string& root, bool subfolders, InputList& inputs);

}  // namespace cli
