#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "pixmora-platform-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(SplitPath, SplitsFolderBaseNameAndExtension) {
    struct Case { const char* path; const char* folder; const char* base; const char* ext; };
    const Case cases[] = {
        {"/data/in/report.pcl", "/data/in/", "report", ".pcl"},
        {"/data/in/report.final.PRN", "/data/in/", "report.final", ".PRN"},
        {"/data/in/noext", "/data/in/", "noext", ""},
        {"/data/in/", "/data/in/", "", ""},
        {"plain.pxl", "", "plain", ".pxl"},
        {"/a.b/file", "/a.b/", "file", ""},
        {"/x/.hidden", "/x/", "", ".hidden"},
    };
    for (const Case& c : cases) {
        platform::PathParts p = platform::SplitPath(c.path);
        EXPECT_EQ(p.drive, "") << c.path;
        EXPECT_EQ(p.folder, c.folder) << c.path;
        EXPECT_EQ(p.baseName, c.base) << c.path;
        EXPECT_EQ(p.extension, c.ext) << c.path;
    }
}

TEST(FullPath, NormalisesAndKeepsTrailingSlash) {
    EXPECT_EQ(platform::FullPath("/a/b/../c/./d.pcl"), "/a/c/d.pcl");
    EXPECT_EQ(platform::FullPath("/a/b/../c/"), "/a/c/");
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(platform::FullPath("x/y.pcl"), cwd + "/x/y.pcl");
}

TEST(TempFolder, FollowsTmpdirAndEndsWithSlash) {
    const char* old = getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp/x", 1);
    EXPECT_EQ(platform::TempFolder(), "/var/tmp/x/");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(platform::TempFolder(), "/tmp/");
    if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

TEST(ProgramFolder, IsTheTestBinaryFolder) {
    std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::exists(folder + "platform_tests"));
}

TEST(MoveFileNoReplace, NeverReplacesAnExistingTarget) {
    TempDir dir;
    fs::path from = dir.path / "a.pcl", to = dir.path / "b.pcl";
    std::ofstream(from) << "source";
    std::ofstream(to) << "target";
    EXPECT_FALSE(platform::MoveFileNoReplace(from, to));
    EXPECT_EQ(ReadAll(from), "source");
    EXPECT_EQ(ReadAll(to), "target");

    fs::remove(to);
    EXPECT_TRUE(platform::MoveFileNoReplace(from, to));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(ReadAll(to), "source");

    EXPECT_FALSE(platform::MoveFileNoReplace(dir.path / "missing", dir.path / "c"));
}

TEST(IsDirectory, TellsFoldersFromFiles) {
    TempDir dir;
    std::ofstream(dir.path / "f") << "x";
    EXPECT_TRUE(platform::IsDirectory(dir.path.string()));
    EXPECT_TRUE(platform::IsDirectory(dir.path.string() + "/"));
    EXPECT_FALSE(platform::IsDirectory((dir.path / "f").string()));
    EXPECT_FALSE(platform::IsDirectory((dir.path / "none").string()));
    EXPECT_FALSE(platform::IsDirectory(""));
}

TEST(ListingOrder, CaseInsensitiveThenBytewise) {
    EXPECT_TRUE(platform::ListingOrderLess("apple", "Banana"));
    EXPECT_TRUE(platform::ListingOrderLess("B", "b"));
    EXPECT_FALSE(platform::ListingOrderLess("b", "B"));
    EXPECT_TRUE(platform::ListingOrderLess("page2", "page3"));
}
