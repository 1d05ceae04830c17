/*
 * Turns -i values into the run's inputs. A folder is walked for supported files, a named file must
 * be readable and supported, and a value that yields nothing is refused with a reason. Every
 * accepted path passes through Take, which drops repeats by device and inode and keeps InputFiles
 * and InputRoots in step.
 */
#include "cli/inputs.h"

#include "cli/options.h"
#include "engine/conversion/log.h"
#include "platform/access.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace cli {

namespace {

constexpr const char* kPrintFileNames = "(.pcl, .prn, .pxl or .px3)";

// Records the refusal and returns its line; only the returned line escapes the argument.
std::string Refuse(InputList& inputs, const std::string& argument, const std::string& path, const std::string& why) {
    inputs.refused.push_back({argument, path, why});
    return ProgramLine(engine::EscapeLogText(argument) + ": " + why);
}

// Appends path unless the file it names is an input already; shown is the
// name a repeat is said under.
void Take(InputList& inputs, const std::string& path, const std::string& root, const std::string& shown) {
    platform::FileIdentity identity;
    // A file that cannot be identified is taken without the repeat check.
    if (platform::IdentifyFile(path, identity)) {
        // emplace keeps the first path under that identity, so any later name for the same file is
        // only reported.
        const auto [at, added] = inputs.taken.emplace(std::make_pair(identity.device, identity.inode), path);
        if (!added) {
            const std::string& first = at->second;
            inputs.repeats.push_back(ProgramLine(engine::EscapeLogText(shown) + ": left out, " +
                                                 (first == path ? std::string("named before")
                                                                : "the same file as " + engine::EscapeLogText(first))));
            return;
        }
    }
    inputs.InputFiles.push_back(path);
    inputs.InputRoots.push_back(root);
}

}  // namespace

std::string AddInputArgument(const std::string& argument, bool includeSubfolders, InputList& inputs) {
    // An empty value is refused before FullPath, with an empty path.
    if (argument.empty()) return Refuse(inputs, argument, argument, "an empty name");
    std::string path = platform::FullPath(argument);
    if (platform::IsDirectory(path)) {
        std::string root = platform::WithTrailingSlash(path);
        // The count includes repeats, so a folder whose files were all taken earlier still counts
        // as named and is not refused.
        if (ScanFolder(path, root, includeSubfolders, inputs) > 0) return std::string();
        return Refuse(inputs, argument, root,
                      std::string(includeSubfolders ? "no print file in this folder or its subfolders "
                                                    : "no print file in this folder ") +
                          kPrintFileNames);
    }
    const std::string unreadable = platform::WhyNotReadableFile(path);
    if (!unreadable.empty())
        return Refuse(inputs, argument, path, platform::NameTaken(path) ? "can't be read: " + unreadable : unreadable);
    if (!IsSupportedInput(path)) return Refuse(inputs, argument, path, std::string("not a print file ") + kPrintFileNames);
    Take(inputs, path, kNoInputRoot, argument);
    return std::string();
}

std::size_t ScanFolder(std::string& folder, const std::string& root, bool subfolders, InputList& inputs) {
    folder = platform::WithTrailingSlash(folder);
    std::size_t found = 0;
    engine::ForEachInputFolder(folder, subfolders, [&](const std::string& at, const std::vector<std::string>& names) {
        // In a repeat line, a folder's file is named by its full path.
        for (const std::string& name : names) Take(inputs, at + name, root, at + name);
        found += names.size();
    });
    return found;
}

}  // namespace cli
