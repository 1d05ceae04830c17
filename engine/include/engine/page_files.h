// The interpreter's side of a conversion: its argument vector and the private
// folder that receives one input's page images.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Name of the per-user parent folder of all page folders, in the temporary folder.
inline constexpr const char* kPageFolderParentName = "qelt";

// That parent folder's path (with '/') for tempFolder ("" = the user's temporary folder).
std::string PageFolderParent(const std::string& tempFolder = "");

// The page-file pattern: folder, the input's base name, "_%04d.bmp". Every '%'
// of folder and base name is doubled, so the page-number directive is the only
// one the interpreter sees and the files carry the name with a single '%'.
std::string PageFilePattern(const std::string& pageFolder, const std::string& baseName);

// The six entries passed to the interpreter: "pcl", "-dNOPAUSE",
// "-sDEVICE=bmp16m", "-sOutputFile=" + pattern, "-r<x>x<y>", the input.
// The input is passed as an absolute path, so no file name can be read as a
// switch ("-dFoo", "-sOutputFile=...") or an argument file ("@list").
std::vector<std::string> InterpreterArguments(const std::string& pageFolder, const std::string& baseName,
                                              int xDpi, int yDpi, const std::string& inputPath);

// A fresh private folder for one conversion's pages: <temp>/qelt/ (mode 0700,
// refused when it is a link or another user's) holding a new uniquely named
// subfolder. The subfolder and its files are removed when the object goes.
class PageFolder {
public:
    // tempFolder "" means the user's temporary folder. Valid() tells whether
    // the folder could be made.
    explicit PageFolder(const std::string& tempFolder = "");
    ~PageFolder();
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;

    bool Valid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }  // ends with '/'
    // Deletes the pages and the folder now (also done by the destructor).
    void Remove();

private:
    std::string path_;
};

// The page files of the input with this base name in folder: only names of the
// form base + "_" + page number (four digits or more) + ".bmp", ordered by page
// number. Full paths.
std::vector<std::string> CollectPageFiles(const std::string& folder, const std::string& baseName);

}  // namespace engine
