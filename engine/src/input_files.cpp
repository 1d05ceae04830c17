/*
 * Recognises printer-language inputs by extension, ignoring ASCII case, and lists a folder's
 * supported regular files in the platform's listing order.
 */
#include "engine/input_files.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace engine {

bool IsSupportedInput(const std::string& path) {
    const std::string extension = platform::SplitPath(path).extension;
    for (const char* supported : {".pcl", ".pxl", ".px3", ".prn"}) {
        if (platform::EqualIgnoringAsciiCase(extension, supported)) return true;
    }
    return false;
}

std::vector<std::string> SortedFileNames(const std::string& folder) {
    std::vector<std::string> names = platform::ListFileNames(folder);
    std::sort(names.begin(), names.end(), platform::ListingOrderLess);
    return names;
}

std::vector<std::string> SupportedFilesIn(const std::string& folder) {
    const std::string base = platform::WithTrailingSlash(folder);
    std::vector<std::string> names;
    for (std::string& name : SortedFileNames(base)) {
        // The regular-file test drops folders and other non-files whose names merely end in a
        // supported extension.
        if (IsSupportedInput(name) && platform::IsRegularFile(base + name)) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace engine
