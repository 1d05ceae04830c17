/*
 * Tests the helpers that lay out a conversion's page files and arguments for the interpreter.
 * InterpreterArguments builds the six-entry argument list, and CollectPageFiles reads back only
 * the numbered page bitmaps it produces, in page order. PageFolder gives each conversion its own
 * 0700 folder under a per-user parent in the temporary root and removes it when the object is
 * destroyed. The same constructor clears conv- folders left by runs that are gone, and it moves to
 * a fresh folder when the parent is a link or belongs to someone else. LinkInput exposes the input
 * under a fixed name.
 */
#include "engine/files/page_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fakes.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace engine;
using fakes::TempDir;
using fakes::WriteFile;

namespace {
// The per-user parent the folders are expected under, named from the real uid, so uid 1000 gives
// temp.path + "qelt-1000/".
std::string Parent(const TempDir& temp) { return temp.path + "qelt-" + std::to_string(getuid()) + "/"; }
}  // namespace

TEST(InterpreterArguments, SixEntriesWithPercentSignsDoubledAndAnAbsoluteInput) {
    // Only the copy of the folder inside -sOutputFile has its percent sign doubled ("q%1" becomes
    // "q%%1"), while the page pattern's %04d stays single and the input entry keeps "q%1". The two
    // resolutions 300 and 200 join as "-r300x200".
    const std::vector<std::string> expected = {
        "pcl", "-dNOPAUSE", "-sDEVICE=bmp16m", "-sOutputFile=/tmp/q%%1/qelt-7/conv-x/page_%04d.bmp",
        "-r300x200", "/tmp/q%1/qelt-7/conv-x/input"};
    EXPECT_EQ(InterpreterArguments("/tmp/q%1/qelt-7/conv-x/", 300, 200, "/tmp/q%1/qelt-7/conv-x/input"), expected);

    // Names that look like switches or argument files reach the interpreter
    // as absolute paths.
    const std::string cwd = platform::WithTrailingSlash(platform::FullPath("."));
    for (const char* name : {"-sOutputFile=x.pcl", "-dFoo.pcl", "@list.pcl"}) {
        // Entry 5 is the input, the last of the six; a relative name comes back as the current
        // folder with its trailing slash plus the name, for example cwd + "@list.pcl".
        EXPECT_EQ(InterpreterArguments("/p/", 150, 150, name)[5], cwd + name) << name;
    }
}

TEST(CollectPageFiles, TakesOnlyPagesInPageNumberOrder) {
    TempDir dir;
    std::vector<std::string> expected;
    // The numbers cross the four-digit width, so a plain name sort would put page_10000 before
    // page_9999; the expected list is in numeric order.
    for (int page : {1, 2, 3, 9, 10, 11, 12, 99, 100, 9999, 10000, 10001}) {
        char name[64];
        snprintf(name, sizeof name, "page_%04d.bmp", page);
        expected.push_back(dir.path + name);
    }
    // Written in a scrambled order, with foreign files beside them.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) WriteFile(*it, "p");
    // Each of these differs from the page pattern in one way: prefix, extension, hidden name, a
    // non-digit, only three digits, an extra suffix, or no pattern at all. None may be collected.
    for (const char* foreign : {"other_0001.bmp", "page_0001.png", ".hidden", "page_12a4.bmp", "page_001.bmp",
                                "page_0001.bmp.tmp", "input"})
        WriteFile(dir.path + foreign, "x");
    // A folder carrying a valid page name must not be returned either.
    mkdir((dir.path + "page_0005.bmp").c_str(), 0700);

    EXPECT_EQ(CollectPageFiles(dir.path), expected);
    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(CollectPageFiles(dir.path + "missing/").empty());
}

TEST(PageOutputBaseName, IsTheInputsNameWithThePageNumber) {
    // The page number is the page file's digits, with the extension dropped, so five digits stay
    // five; the percent sign and the space in the name pass through unchanged.
    EXPECT_EQ(PageOutputBaseName("re%port", "/t/conv-1/page_0001.bmp"), "re%port_0001");
    EXPECT_EQ(PageOutputBaseName("a b", "/t/conv-1/page_10000.bmp"), "a b_10000");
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
        // Both folders sit inside the shared per-user parent.
        EXPECT_EQ(first.rfind(Parent(temp), 0), 0u);
        WriteFile(first + "page_0001.bmp", "p");
        struct stat st;
        // Both the parent and the conversion's own folder must end up with mode 0700.
        ASSERT_EQ(stat(Parent(temp).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(stat(first.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A third conversion starting now leaves the living ones alone.
        PageFolder c(temp.path);
        // The page written into the first folder must survive c's start-up cleanup while a and b
        // are still alive.
        EXPECT_TRUE(platform::NameTaken(first + "page_0001.bmp"));
    }
    EXPECT_FALSE(platform::NameTaken(first));
    EXPECT_FALSE(platform::NameTaken(second));
    // Once all three objects are gone, nothing remains in the parent.
    EXPECT_TRUE(platform::ListFolderNames(Parent(temp)).empty());
}

TEST(PageFolder, FoldersOfEndedProcessesAreRemovedAtTheNextStart) {
    TempDir temp;
    ASSERT_TRUE(platform::MakeFolder(Parent(temp)));
    // A conv- folder that no living PageFolder owns is removed by the next construction, and a
    // folder of any other name is kept.
    WriteFile(Parent(temp) + "conv-dead01/page_0001.bmp", "left by a killed run");
    WriteFile(Parent(temp) + "kept-other/file", "not a page folder");
    PageFolder folder(temp.path);
    ASSERT_TRUE(folder.Valid());
    EXPECT_FALSE(platform::NameTaken(Parent(temp) + "conv-dead01"));
    EXPECT_TRUE(platform::NameTaken(Parent(temp) + "kept-other/file"));
}

TEST(PageFolder, TheInputIsReadThroughAPlainlyNamedLink) {
    TempDir temp, data;
    // The name holds a byte above 0x7F and a newline; LinkInput still returns folder + "input",
    // and reading through that link gives the original content.
    const std::string input = data.path + "caf\xe9\nname.pcl";  // Latin-1 and a line break
    WriteFile(input, "print data");
    PageFolder folder(temp.path);
    const std::string link = folder.LinkInput(input);
    EXPECT_EQ(link, folder.Path() + "input");
    EXPECT_EQ(fakes::ReadFile(link), "print data");
}

TEST(PageFolder, AParentThatIsNotOursGivesWayToAFreshPrivateFolder) {
    TempDir temp;
    mkdir(Parent(temp).c_str(), 0777);
    // chmod sets the full 0777 that mkdir's umask may have narrowed, so the parent really starts
    // world-writable; after use it must read 0700.
    chmod(Parent(temp).c_str(), 0777);
    {
        PageFolder folder(temp.path);
        EXPECT_TRUE(folder.Valid());
    }
    struct stat st;
    ASSERT_EQ(stat(Parent(temp).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Each case plants something at the parent's path and returns false when it cannot, and the
    // loop then skips that case.
    struct Case { const char* name; bool (*plant)(const std::string& parent, const std::string& elsewhere); };
    const Case cases[] = {
        {"a link to a folder elsewhere",
         [](const std::string& parent, const std::string& elsewhere) {
             // The trailing slash is cut off because the link is created under the bare folder
             // name.
             return symlink(elsewhere.c_str(), parent.substr(0, parent.size() - 1).c_str()) == 0;
         }},
        // Only root can give a folder to another user.
        {"another user's folder",
         [](const std::string& parent, const std::string&) {
             // Where the uid is not 0, chown fails and this case is skipped.
             return getuid() == 0 && mkdir(parent.c_str(), 0700) == 0 && chown(parent.c_str(), 4242, 4242) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir planted, elsewhere;
        if (!c.plant(Parent(planted), elsewhere.path)) continue;
        std::string used;
        {
            PageFolder folder(planted.path);
            ASSERT_TRUE(folder.Valid());
            used = folder.Path();
            // The fallback folder sits directly in the temporary root under a "qelt-<uid>-" prefix
            // instead of inside the planted parent.
            EXPECT_EQ(used.rfind(planted.path + "qelt-" + std::to_string(getuid()) + "-", 0), 0u) << used;
            ASSERT_EQ(stat(used.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, getuid());
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
        EXPECT_FALSE(platform::NameTaken(used));
        // Nothing may have been written into the folder the planted link points to.
        EXPECT_TRUE(platform::ListFolderNames(elsewhere.path).empty());
    }
}

TEST(PageFolder, ARelativeTemporaryFolderIsRefused) {
    // A temporary root that is not absolute leaves the folder invalid.
    PageFolder folder("relative/tmp");
    EXPECT_FALSE(folder.Valid());
}
