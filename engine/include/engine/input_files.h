// Print files as inputs: which names are converted, and the order a folder's
// files are taken in (the order a user sees the folder listed).
#pragma once

#include <string>
#include <vector>

namespace engine {

// True for a name ending in ".pcl", ".pxl", ".px3" or ".prn" in any case.
bool IsSupportedInput(const std::string& path);

// Names of the entries of folder that are not folders, sorted as a listing is
// shown (platform::ListingOrderLess). An unreadable folder gives none.
std::vector<std::string> SortedFileNames(const std::string& folder);

// The supported regular files among them (links followed). Only regular
// files: a pipe or device named like a print file would block the
// interpreter for ever.
std::vector<std::string> SupportedFilesIn(const std::string& folder);

}  // namespace engine
