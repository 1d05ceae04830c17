#include "cli/inputs.h"

#include "engine/log.h"
#include "platform/access.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace cli {

namespace {

constexpr const char* kPrintFileNames = "(.pcl, .prn, .pxl or .px3)";

std::string Skipped(const std::string& argument, const std::string& why) {
    return "Skipped " + engine::EscapeLogText(argument) + ": " + why + ".";
}

}  // namespace

std::string AddInputArgument(const std::string& argument, bool includeSubfolders, InputList& inputs) {
    if (argument.empty()) return Skipped(argument, "an empty name");
    std::string path = platform::FullPath(argument);
    if (platform::IsDirectory(path)) {
        const std::size_t before = inputs.InputFiles.size();
        std::string root = platform::WithTrailingSlash(path);
        if (includeSubfolders) {
            ScanFolderTree(path, root, inputs);
        } else {
            ScanFolder(path, root, inputs);
        }
        if (inputs.InputFiles.size() > before) return std::string();
        return Skipped(argument, std::string(includeSubfolders ? "no print file in this folder or its subfolders "
                                                               : "no print file in this folder ") +
                                     kPrintFileNames);
    }
    const std::string unreadable = platform::WhyNotReadableFile(path);
    if (!unreadable.empty())
        return Skipped(argument, platform::NameTaken(path) ? "can't be read: " + unreadable : unreadable);
    if (!IsSupportedInput(path)) return Skipped(argument, std::string("not a print file ") + kPrintFileNames);
    inputs.InputFiles.push_back(path);
    inputs.InputRoots.push_back(kNoInputRoot);
    return std::string();
}

void ScanFolder(std::string& folder, const std::string& root, InputList& inputs) {
    folder = platform::WithTrailingSlash(folder);
    for (const std::string& name : engine::SupportedFilesIn(folder)) {
        inputs.InputFiles.push_back(folder + name);
        inputs.InputRoots.push_back(root);
    }
}

void ScanFolderTree(std::string& folder, const std::string& root, InputList& inputs) {
    folder = platform::WithTrailingSlash(folder);
    for (std::string sub : platform::ListTreeFolders(folder)) ScanFolder(sub, root, inputs);
}

}  // namespace cli
