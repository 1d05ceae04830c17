// Scratch folders, folder listings and whole-file reads and writes for the tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A fresh folder in the system's temporary folder, removed with everything in
// it when the object goes. path ends with '/'. Throws when the folder cannot
// be made.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// Names of everything directly in folder, sorted byte-wise. Throws when the
// folder cannot be read.
std::vector<std::string> SortedNames(const std::string& folder);

std::string ReadFile(const std::string& path);
// Writes text as the whole file, creating missing parent folders; false on failure.
bool WriteFile(const std::string& path, const std::string& text);

}  // namespace testsupport
