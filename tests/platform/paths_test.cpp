/*
 * Checks the path helpers against tables of cases and against what the file system holds
 * afterwards. The helpers cover splitting a path into folder, base name and extension; making
 * relative paths absolute without resolving ".."; choosing the temporary folder from $TMPDIR; and
 * the folder, move and ordering checks. Tests that change $TMPDIR or the folder's contents restore
 * them, or use a TempDir.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_files.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

TEST(SplitPath, SplitsFolderBaseNameAndExtension) {
    struct Case { const char* path; const char* folder; const char* base; const char* ext; };
    // The extension runs from the last dot in the last component. Dots in the folder ("/a.b/file")
    // do not count, and a name that starts with its only dot (".hidden") is all extension with an
    // empty base name.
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
        EXPECT_EQ(p.folder, c.folder) << c.path;
        EXPECT_EQ(p.baseName, c.base) << c.path;
        EXPECT_EQ(p.extension, c.ext) << c.path;
    }
}

TEST(FullPath, PutsRelativePathsBelowTheCurrentFolderAndLeavesDotDotAlone) {
    const std::string cwd = fs::current_path().string();
    struct Case { const char* path; std::string expected; };
    // A leading "./" is dropped from relative paths, but "." and ".." inside a path are kept as
    // written. "." alone becomes the current folder with no trailing slash.
    const Case cases[] = {
        {"/a/b/../c/./d.pcl", "/a/b/../c/./d.pcl"},  // a ".." after a link is not the parent of its text
        {"/a/b/../c/", "/a/b/../c/"},
        {"x/y.pcl", cwd + "/x/y.pcl"},
        {"./x/y.pcl", cwd + "/x/y.pcl"},
        {"L/../x.pcl", cwd + "/L/../x.pcl"},
        {"rel/out/", cwd + "/rel/out/"},
        {".", cwd},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FullPath(c.path), c.expected) << c.path;
}

TEST(TempFolder, FollowsTmpdirAndEndsWithSlash) {
    const char* old = getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp/x", 1);
    // A trailing '/' is added to the variable's value.
    EXPECT_EQ(platform::TempFolder(), "/var/tmp/x/");
    // Only an absolute $TMPDIR counts: a relative one, or one a program could
    // read as a pipe, gives /tmp.
    for (const char* refused : {"", "tmp/here", "|touch x", "%pipe%sh"}) {
        setenv("TMPDIR", refused, 1);
        EXPECT_EQ(platform::TempFolder(), "/tmp/") << refused;
    }
    if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

TEST(ProgramFolder, IsTheTestBinaryFolder) {
    std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // "platform_tests" is the test executable's own name, so the folder must be the one the
    // running binary sits in.
    EXPECT_TRUE(fs::exists(folder + "platform_tests"));
}

TEST(MoveFileNoReplace, NeverReplacesAnExistingTarget) {
    TempDir dir;
    const std::string from = dir.path + "a.pcl", to = dir.path + "b.pcl";
    std::ofstream(from) << "source";
    std::ofstream(to) << "target";
    // With the target present, the move fails and leaves both files as they were.
    EXPECT_FALSE(platform::MoveFileNoReplace(from, to));
    EXPECT_EQ(ReadFile(from), "source");
    EXPECT_EQ(ReadFile(to), "target");

    fs::remove(to);
    EXPECT_TRUE(platform::MoveFileNoReplace(from, to));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(ReadFile(to), "source");

    // A missing source also gives false.
    EXPECT_FALSE(platform::MoveFileNoReplace(dir.path + "missing", dir.path + "c"));
}

TEST(IsDirectory, TellsFoldersFromFiles) {
    TempDir dir;
    // TempDir paths end with '/', so one is stripped to test the name both with and without it.
    const std::string folder = dir.path.substr(0, dir.path.size() - 1);  // without its final '/'
    std::ofstream(dir.path + "f") << "x";
    EXPECT_TRUE(platform::IsDirectory(folder));
    EXPECT_TRUE(platform::IsDirectory(folder + "/"));
    EXPECT_FALSE(platform::IsDirectory(dir.path + "f"));
    EXPECT_FALSE(platform::IsDirectory(dir.path + "none"));
    // An empty path is not a folder.
    EXPECT_FALSE(platform::IsDirectory(""));
}

TEST(ListingOrder, CaseInsensitiveThenBytewise) {
    // Bytewise, 'B' (0x42) sorts before 'a' (0x61); ignoring case, "apple" comes first.
    EXPECT_TRUE(platform::ListingOrderLess("apple", "Banana"));
    // "B" and "b" are equal ignoring case, so the byte values break the tie: 0x42 < 0x62.
    EXPECT_TRUE(platform::ListingOrderLess("B", "b"));
    EXPECT_FALSE(platform::ListingOrderLess("b", "B"));
    EXPECT_TRUE(platform::ListingOrderLess("page2", "page3"));
}
