#include "cli/inputs.h"

#include <stdio.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace cli {

namespace {

bool CanReadFile(const std::string& path) {
    if (!platform::IsRegularFile(path)) return false;
    FILE* file = fopen(path.c_str(), "r");
    if (!file) return false;
    fclose(file);
    return true;
}

}  // namespace

void AddInputArgument(const std::string& argument, bool includeSubfolders, InputList& inputs) {
    if (argument.empty()) return;
    std::string path = platform::FullPath(argument);
    if (CanReadFile(path) && IsSupportedInput(path)) {
        inputs.InputFiles.push_back(path);
        inputs.InputRoots.push_back(kNoInputRoot);
    }
    if (!platform::IsDirectory(path)) return;
    std::string root = platform::WithTrailingSlash(path);
    if (includeSubfolders) {
        ScanFolderTree(path, root, inputs);
    } else {
        ScanFolder(path, root, inputs);
    }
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
