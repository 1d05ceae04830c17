/*
 * Finds print files by extension and hands each folder's supported regular files, sorted in
 * listing order, to a visitor, either for the root alone or for every folder ListTreeFolders
 * yields.
 */
#include "engine/files/input_files.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace engine {

bool IsSupportedInput(const std::string& path) {
    const std::string extension = platform::SplitPath(path).extension;
    for (const char* supported : {".pcl", ".pxl", ".px3", ".prn"}) {
        // Extensions match ASCII case-insensitively, so ".PCL" counts.
        if (platform::EqualIgnoringAsciiCase(extension, supported)) return true;
    }
    return false;
}

std::vector<std::string> SupportedFilesIn(const std::string& folder) {
    const std::string base = platform::WithTrailingSlash(folder);
    std::vector<std::string> names;
    for (std::string& name : platform::ListFileNames(base)) {
        // Only bare names are kept; entries that are not regular files are skipped even with a
        // supported extension.
        if (IsSupportedInput(name) && platform::IsRegularFile(base + name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), platform::ListingOrderLess);
    return names;
}

void ForEachInputFolder(const std::string& root, bool subfolders, const InputFolderVisit& visit,
                        const std::function<bool(const std::string& name)>& enter) {
    const std::vector<std::string> folders =
        subfolders ? platform::ListTreeFolders(root, enter) : std::vector<std::string>{platform::WithTrailingSlash(root)};
    for (const std::string& folder : folders) visit(folder, SupportedFilesIn(folder));
}

}  // namespace engine
