// The interpreter's side of a conversion: its argument vector and the private
// folder that receives one input's page images.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {
class LockedFolder;
class RemoveOnSignal;
}  // namespace platform

namespace engine {

// Name of the per-user parent folder of all page folders in the temporary
// folder; the user's id follows it ("qelt-1000").
inline constexpr const char* kPageFolderParentName = "qelt";

// The temporary folder the page folders lie in: tempFolder with a trailing
// '/', or the user's temporary folder when it is "".
std::string TempFolderOrDefault(const std::string& tempFolder);

// The temporary folder a page folder made by PageFolder lies in (two levels
// up, with its trailing '/'): messages name it, since the user knows it.
std::string TempFolderOfPageFolder(const std::string& pageFolder);

// The per-user parent folder's path (with '/') for tempFolder ("" = the user's
// temporary folder), e.g. /tmp/qelt-1000/.
std::string PageFolderParent(const std::string& tempFolder = "");

// Inside its private folder every input is read through a link of this plain
// name and renders pages of this plain base name ("page_0001.bmp"), so that no
// byte of the user's file name (not UTF-8, a '%', a line break) reaches the
// interpreter's argument handling.
inline constexpr const char* kInputLinkName = "input";
inline constexpr const char* kPageBaseName = "page";
// Outputs written before they are named wait in the page folder as
// "output_1", "output_2" and so on.
inline constexpr const char* kStagedOutputName = "output_";

// The page-file pattern: folder, "page_%04d.bmp". Every '%' of folder is
// doubled, so the page-number directive is the only one the interpreter sees.
std::string PageFilePattern(const std::string& pageFolder);

// The file the interpreter writes page pageNumber into: folder,
// "page_0001.bmp" for page 1.
std::string PageFilePath(const std::string& pageFolder, int pageNumber);

// The six entries passed to the interpreter: "pcl", "-dNOPAUSE",
// "-sDEVICE=bmp16m", "-sOutputFile=" + pattern, "-r<x>x<y>", the input.
// The input is passed as an absolute path, so no file name can be read as a
// switch ("-dFoo", "-sOutputFile=...") or an argument file ("@list").
std::vector<std::string> InterpreterArguments(const std::string& pageFolder, int xDpi, int yDpi,
                                              const std::string& inputPath);

// A fresh private folder for one conversion's pages: <temp>/qelt-<uid>/
// (mode 0700) holding a new uniquely named, locked subfolder. When that parent
// is a link or another user's, a fresh private folder <temp>/qelt-<uid>-XXXXXX
// is used instead. Folders left by processes that ended without cleaning up
// are removed first. The folder and its files are removed when the object
// goes, and also when the program is stopped by a signal.
class PageFolder {
public:
    // tempFolder "" means the user's temporary folder; it must be absolute.
    // Valid() tells whether the folder could be made.
    explicit PageFolder(const std::string& tempFolder = "");
    ~PageFolder();
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;

    bool Valid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }  // ends with '/'
    // Makes the link kInputLinkName to inputPath (made absolute) in the
    // folder; returns the link's path, or "" when it cannot be made.
    std::string LinkInput(const std::string& inputPath) const;
    // Deletes the pages and the folder now (also done by the destructor).
    void Remove();

private:
    std::unique_ptr<platform::LockedFolder> folder_;
    std::unique_ptr<platform::RemoveOnSignal> onSignal_;
    std::string path_;
};

// The page files in folder: only names of the form "page_" + page number
// (four digits or more) + ".bmp", ordered by page number. Full paths.
std::vector<std::string> CollectPageFiles(const std::string& folder);

// The name an output of page takes: the input's base name, "_" and the page
// number as the page file carries it ("report" and .../page_0001.bmp give
// "report_0001").
std::string PageOutputBaseName(const std::string& inputBaseName, const std::string& pagePath);

}  // namespace engine
