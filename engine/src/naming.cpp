#include "engine/naming.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace engine {

namespace {
constexpr const char* kTypeNames[] = {"BMP", "EMF", "WMF", "JPEG", "PNG", "GIF", "TIFF", "PCX"};
constexpr const char* kExtensions[] = {"bmp", "emf", "wmf", "jpg", "png", "gif", "tif", "pcx"};
bool InRange(int formatIndex) { return formatIndex >= 0 && formatIndex <= 7; }
}  // namespace

std::string DesktopExtension(int formatIndex) {
    return std::string(".") + kExtensions[InRange(formatIndex) ? formatIndex : 6];
}

std::string SaveAsFilter(int formatIndex) {
    if (!InRange(formatIndex)) return "";
    const std::string ext = kExtensions[formatIndex];
    return std::string(kTypeNames[formatIndex]) + " File(*." + ext + ")|*." + ext + "||";
}

bool OutputNameTaken(const std::string& path) {
    return platform::NameTaken(platform::FullPath(path));
}

std::string MakeNumberedPath(const std::string& path) {
    const platform::PathParts parts = platform::SplitPath(path);
    for (unsigned long long n = 1;; ++n) {
        std::string digits = std::to_string(n);
        if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
        std::string name = parts.drive + parts.folder + parts.baseName + digits + parts.extension;
        if (!OutputNameTaken(name)) return name;
    }
}

std::string ResolveOutputPath(const std::string& candidate, int policy, const SaveAsPrompt& askSaveAs,
                              const std::string& filter) {
    if (!OutputNameTaken(candidate)) return candidate;
    if (policy == ExistingFilePolicy_Overwrite) return candidate;
    if (policy == ExistingFilePolicy_AskAlways && askSaveAs) {
        if (std::optional<std::string> chosen = askSaveAs(candidate, filter); chosen && !chosen->empty())
            return *chosen;
    }
    return MakeNumberedPath(candidate);
}

void CreateDirectoryPath(const std::string& path) {
    for (std::string::size_type slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (slash > 0) platform::MakeFolder(path.substr(0, slash));
    }
}

std::string MirrorFolder(const std::string& inputFolder, const std::string& root,
                         const std::string& outputRoot) {
    if (root.empty() || inputFolder.compare(0, root.size(), root) != 0) return outputRoot;
    return outputRoot + inputFolder.substr(root.size());
}

}  // namespace engine
