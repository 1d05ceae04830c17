#include "cli/inputs.h"

#include "engine/conversion/log.h"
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
        ScanFolder(path, root, includeSubfolders, inputs);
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

void ScanFolder(std::string& folder, const std::string& root, bool subfolders, InputList& inputs) {
    folder = platform::WithTrailingSlash(folder);
    engine::ForEachInputFolder(folder, subfolders, [&](const std::string& at, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            inputs.InputFiles.push_back(at + name);
            inputs.InputRoots.push_back(root);
        }
    });
}

}  // namespace cli
