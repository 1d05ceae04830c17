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

}  // namespace engine
