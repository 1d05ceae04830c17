/*
 * Makes a private temporary folder for one interpreter run, names the page bitmaps written into
 * it, and collects and renames them afterwards. PageFolder picks a per-user parent under the temp
 * folder, sweeps folders left by dead runs, locks a fresh folder and registers it for removal on a
 * stop signal. InterpreterArguments points the interpreter's bitmap output at PageFilePattern
 * inside that folder. After the run, CollectPageFiles lists the pages in numeric order and
 * PageOutputBaseName turns each into an output name.
 */
#include "engine/files/page_files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "engine/files/naming.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/signal_cleanup.h"

namespace engine {

namespace {

constexpr const char* kPageFolderPrefix = "conv-";

// The interpreter expands the output file pattern printf-style, so each '%' in the folder is
// doubled to stay literal; "/tmp/a%b/" becomes "/tmp/a%%b/".
std::string DoublePercent(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        out.push_back(c);
        if (c == '%') out.push_back('%');
    }
    return out;
}

// The page number's digits when name is "page_" + digits + ".bmp", else "".
std::string PageDigits(const std::string& name) {
    const std::string prefix = std::string(kPageBaseName) + "_";
    const std::string suffix = ".bmp";
    // At least four digits are required, matching the "%04d" that PageFilePattern and PageFilePath
    // write, so a name with two digits before ".bmp" is rejected.
    if (name.size() < prefix.size() + 4 + suffix.size()) return "";
    if (name.compare(0, prefix.size(), prefix) != 0) return "";
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return "";
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) return "";
    return digits;
}

// The real user id keeps different users' page folders apart in a shared temp folder.
std::string UserSuffix() { return "-" + std::to_string(::getuid()); }

}  // namespace

std::string PageFilePattern(const std::string& pageFolder) {
    return DoublePercent(pageFolder) + kPageBaseName + "_%04d.bmp";
}

// Yields the same name the interpreter writes for that page: page 7 becomes "0007", and page 12345
// keeps all five digits.
std::string PageFilePath(const std::string& pageFolder, int pageNumber) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", pageNumber);
    return pageFolder + kPageBaseName + "_" + number + ".bmp";
}

std::vector<std::string> InterpreterArguments(const std::string& pageFolder, int xDpi, int yDpi,
                                              const std::string& inputPath) {
    return {
        "pcl",
        "-dNOPAUSE",
        "-sDEVICE=bmp16m",
        "-sOutputFile=" + PageFilePattern(pageFolder),
        "-r" + std::to_string(xDpi) + "x" + std::to_string(yDpi),
        platform::FullPath(inputPath),
    };
}

std::string TempFolderOrDefault(const std::string& tempFolder) {
    return tempFolder.empty() ? platform::TempFolder() : platform::WithTrailingSlash(tempFolder);
}

// Climbs two levels, stripping trailing slashes each time: "/tmp/p/c/" becomes "/tmp/p/" and then
// "/tmp/". If either level has no '/', pageFolder is returned unchanged.
std::string TempFolderOfPageFolder(const std::string& pageFolder) {
    std::string folder = pageFolder;
    for (int level = 0; level < 2; ++level) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        const std::string::size_type slash = folder.rfind('/');
        if (slash == std::string::npos) return pageFolder;
        folder.erase(slash + 1);
    }
    return folder;
}

std::string PageFolderParent(const std::string& tempFolder) {
    return TempFolderOrDefault(tempFolder) + kPageFolderParentName + UserSuffix() + "/";
}

PageFolder::PageFolder(const std::string& tempFolder) {
    const std::string temp = TempFolderOrDefault(tempFolder);
    // The output pattern must never start with '|' or '%' (a pipe or a device
    // to the interpreter): only absolute folders are used.
    if (temp.empty() || temp.front() != '/') return;
    platform::CreateDirectoryPath(temp);
    // The folder is registered for removal on a stop signal as it is made.
    platform::HoldStopSignals hold;
    const std::string parent = PageFolderParent(tempFolder);
    // When the shared parent fails EnsurePrivateFolder, the fallback uses a user-suffixed prefix
    // directly in the temp folder.
    if (platform::EnsurePrivateFolder(parent)) {
        platform::RemoveAbandonedFolders(parent, kPageFolderPrefix);
        folder_ = std::make_unique<platform::LockedFolder>(parent, kPageFolderPrefix);
    } else {
        // The shared parent is a link or someone else's (perhaps planted to
        // block us): a fresh private folder of our own does instead.
        const std::string prefix = kPageFolderParentName + UserSuffix() + "-";
        platform::RemoveAbandonedFolders(temp, prefix);
        folder_ = std::make_unique<platform::LockedFolder>(temp, prefix);
    }
    // path_ stays empty when no folder could be locked; then nothing is registered, LinkInput
    // returns "" and Remove does nothing.
    path_ = folder_->Path();
    if (!path_.empty())
        onSignal_ = std::make_unique<platform::RemoveOnSignal>(path_, platform::RemoveOnSignal::Kind::FolderAndFiles);
}

PageFolder::~PageFolder() { Remove(); }

std::string PageFolder::LinkInput(const std::string& inputPath) const {
    if (path_.empty()) return "";
    const std::string link = path_ + kInputLinkName;
    return platform::MakeSymbolicLink(platform::FullPath(inputPath), link) ? link : std::string();
}

void PageFolder::Remove() {
    if (path_.empty()) return;
    // The files go before the signal registration is dropped, so a stop signal during removal
    // still clears the folder.
    platform::RemoveFolderAndFiles(path_);
    onSignal_.reset();
    folder_.reset();
    path_.clear();
}

std::vector<std::string> CollectPageFiles(const std::string& folder) {
    const std::string base = platform::WithTrailingSlash(folder);
    std::vector<std::pair<std::string, std::string>> pages;  // digits, full path
    for (const std::string& name : platform::ListFileNames(base)) {
        std::string digits = PageDigits(name);
        if (!digits.empty()) pages.emplace_back(std::move(digits), base + name);
    }
    // Leading zeros are stripped and shorter strings sort first: "0009" and "0010" compare as "9"
    // and "10", so 9 comes before 10, and "10000" sorts after "9999".
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) {
        // Numeric order without overflow: fewer significant digits first.
        auto strip = [](const std::string& d) { return d.substr(std::min(d.find_first_not_of('0'), d.size())); };
        const std::string x = strip(a.first), y = strip(b.first);
        if (x.size() != y.size()) return x.size() < y.size();
        return x < y;
    });
    std::vector<std::string> paths;
    paths.reserve(pages.size());
    for (auto& page : pages) paths.push_back(std::move(page.second));
    return paths;
}

std::string PageOutputBaseName(const std::string& inputBaseName, const std::string& pagePath) {
    const std::string pageBase = platform::SplitPath(pagePath).baseName;
    const std::size_t prefix = std::string(kPageBaseName).size();
    // Keeps the page name's tail after kPageBaseName (the separator and digits) and puts the
    // input's base name in front of it; a page name no longer than that prefix yields the input
    // name plus "_".
    return inputBaseName + (pageBase.size() > prefix ? pageBase.substr(prefix) : std::string("_"));
}

}  // namespace engine
