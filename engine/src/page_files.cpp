/*
 * Builds the output-file pattern and argument list for an interpreter that renders each page of an
 * input file to a numbered BMP, keeps those pages in a private temporary folder, and gathers them
 * back in page order. PageFilePattern and CollectPageFiles agree on one name shape, base + "_" +
 * at least four digits + ".bmp", so every page the interpreter writes is found again. PageFolder
 * makes a uniquely named folder under a private parent and deletes it, with its files, when it
 * goes.
 */
#include "engine/page_files.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/naming.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace engine {

namespace {

// Each '%' becomes "%%" so the interpreter's printf-style output pattern reads it literally: "50%"
// gives "50%%".
std::string DoublePercent(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        out.push_back(c);
        if (c == '%') out.push_back('%');
    }
    return out;
}

// The page number's digits when name is base + "_" + digits + ".bmp", else "".
std::string PageDigits(const std::string& name, const std::string& baseName) {
    const std::string prefix = baseName + "_";
    const std::string suffix = ".bmp";
    // At least four digits are required, matching the "%04d" width. For base "doc" the shortest
    // match is "doc_0001.bmp", 12 characters.
    if (name.size() < prefix.size() + 4 + suffix.size()) return "";
    if (name.compare(0, prefix.size(), prefix) != 0) return "";
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return "";
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // The unsigned char parameter keeps std::isdigit defined for bytes above 127.
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) return "";
    return digits;
}

std::string TempFolderOrDefault(const std::string& tempFolder) {
    // An empty value falls back to the system temporary folder. Any other value gets a trailing
    // '/' so names can be appended directly.
    return tempFolder.empty() ? platform::TempFolder() : platform::WithTrailingSlash(tempFolder);
}

}  // namespace

std::string PageFilePattern(const std::string& pageFolder, const std::string& baseName) {
    // pageFolder is joined directly, so it must end with '/'. Folder "/tmp/a%b/" with base "x"
    // gives "/tmp/a%%b/x_%04d.bmp".
    return DoublePercent(pageFolder) + DoublePercent(baseName) + "_%04d.bmp";
}

std::vector<std::string> InterpreterArguments(const std::string& pageFolder, const std::string& baseName,
                                              int xDpi, int yDpi, const std::string& inputPath) {
    // "pcl" fills argv[0]. The -r value is "<xDpi>x<yDpi>", and the input path is made absolute.
    return {
        "pcl",
        "-dNOPAUSE",
        "-sDEVICE=bmp16m",
        "-sOutputFile=" + PageFilePattern(pageFolder, baseName),
        "-r" + std::to_string(xDpi) + "x" + std::to_string(yDpi),
        platform::FullPath(inputPath),
    };
}

std::string PageFolderParent(const std::string& tempFolder) {
    return TempFolderOrDefault(tempFolder) + kPageFolderParentName + "/";
}

PageFolder::PageFolder(const std::string& tempFolder) {
    // Because the folder ends with '/', CreateDirectoryPath creates every level of it.
    CreateDirectoryPath(TempFolderOrDefault(tempFolder));
    const std::string parent = PageFolderParent(tempFolder);
    // When the parent is refused as a private folder, path_ stays empty and Remove does nothing.
    if (platform::EnsurePrivateFolder(parent)) path_ = platform::CreateUniqueFolder(parent, "conv-");
}

PageFolder::~PageFolder() { Remove(); }

void PageFolder::Remove() {
    if (path_.empty()) return;
    platform::RemoveFolderAndFiles(path_);
    // Clearing path_ makes a second Remove, including the one in the destructor, do nothing.
    path_.clear();
}

std::vector<std::string> CollectPageFiles(const std::string& folder, const std::string& baseName) {
    const std::string base = platform::WithTrailingSlash(folder);
    std::vector<std::pair<std::string, std::string>> pages;  // digits, full path
    for (const std::string& name : platform::ListFileNames(base)) {
        std::string digits = PageDigits(name, baseName);
        if (!digits.empty()) pages.emplace_back(std::move(digits), base + name);
    }
    // Leading zeros are stripped, then a shorter number sorts first and equal lengths compare as
    // text. "0009" comes before "0010" because "9" is shorter than "10". "0000" strips to "".
    // Names equal after stripping have no fixed order.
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

}  // namespace engine
