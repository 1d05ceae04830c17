#include "engine/page_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fakes.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace engine;
using fakes::TempDir;
using fakes::WriteFile;

TEST(InterpreterArguments, SixEntriesWithPercentSignsDoubledAndAnAbsoluteInput) {
    const std::vector<std::string> expected = {
        "pcl", "-dNOPAUSE", "-sDEVICE=bmp16m", "-sOutputFile=/tmp/q%%1/qelt/re%%port_%04d.bmp",
        "-r300x200", "/data/re%port.pcl"};
    EXPECT_EQ(InterpreterArguments("/tmp/q%1/qelt/", "re%port", 300, 200, "/data/re%port.pcl"), expected);

    // Names that look like switches or argument files reach the interpreter
    // as absolute paths.
    const std::string cwd = platform::WithTrailingSlash(platform::FullPath("."));
    for (const char* name : {"-sOutputFile=x.pcl", "-dFoo.pcl", "@list.pcl"}) {
        EXPECT_EQ(InterpreterArguments("/p/", "x", 150, 150, name)[5], cwd + name) << name;
    }
}

TEST(CollectPageFiles, TakesOnlyThisInputsPagesInPageNumberOrder) {
    TempDir dir;
    std::vector<std::string> expected;
    for (int page : {1, 2, 3, 9, 10, 11, 12, 99, 100, 9999, 10000, 10001}) {
        char name[64];
        snprintf(name, sizeof name, "re%%port_%04d.bmp", page);
        expected.push_back(dir.path + name);
    }
    // Written in a scrambled order, with foreign files beside them.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) WriteFile(*it, "p");
    for (const char* foreign : {"other_0001.bmp", "re%port_0001.png", ".hidden", "re%port_12a4.bmp",
                                "re%port_001.bmp", "re%port_0001.bmp.tmp"})
        WriteFile(dir.path + foreign, "x");
    mkdir((dir.path + "re%port_0005.bmp").c_str(), 0700);

    EXPECT_EQ(CollectPageFiles(dir.path, "re%port"), expected);
    EXPECT_TRUE(CollectPageFiles(dir.path + "missing/", "re%port").empty());
}

TEST(PageFolder, EachConversionGetsAFreshPrivateFolderRemovedAfterwards) {
    TempDir temp;
    std::string first, second;
    {
        PageFolder a(temp.path);
        PageFolder b(temp.path);
        ASSERT_TRUE(a.Valid());
        ASSERT_TRUE(b.Valid());
        first = a.Path();
        second = b.Path();
        EXPECT_NE(first, second);
        EXPECT_EQ(first.rfind(temp.path + "qelt/", 0), 0u);
        WriteFile(first + "x_0001.bmp", "p");
        struct stat st;
        ASSERT_EQ(stat((temp.path + "qelt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(stat(first.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(platform::NameTaken(first));
    EXPECT_FALSE(platform::NameTaken(second));
    EXPECT_TRUE(platform::ListFolderNames(temp.path + "qelt").empty());
}

TEST(PageFolder, AnOpenParentIsTightenedAndALinkedParentIsRefused) {
    TempDir temp;
    mkdir((temp.path + "qelt").c_str(), 0777);
    chmod((temp.path + "qelt").c_str(), 0777);
    {
        PageFolder folder(temp.path);
        EXPECT_TRUE(folder.Valid());
    }
    struct stat st;
    ASSERT_EQ(stat((temp.path + "qelt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    TempDir planted;
    TempDir other;
    ASSERT_EQ(symlink(other.path.c_str(), (planted.path + "qelt").c_str()), 0);
    PageFolder refused(planted.path);
    EXPECT_FALSE(refused.Valid());
    EXPECT_TRUE(platform::ListFolderNames(other.path).empty());

    // A parent owned by someone else is refused too (only root can set that up).
    TempDir foreign;
    mkdir((foreign.path + "qelt").c_str(), 0700);
    if (getuid() == 0 && chown((foreign.path + "qelt").c_str(), 4242, 4242) == 0) {
        PageFolder notOurs(foreign.path);
        EXPECT_FALSE(notOurs.Valid());
    }
}
