#include "platform/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/appfiles.h"
#include "platform/paths.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

const char* const kSample =
    "; written by hand\r\n"
    "[Other]\r\n"
    "log=7\r\n"
    "\r\n"
    "[Settings]\r\n"
    "  XDPI = 300  \r\n"
    "after=12abc\r\n"
    "type=abc\r\n"
    "sign=-4\r\n"
    "huge=99999999999999\r\n"
    "output=/home/u/Out Folder/\r\n"
    "; a comment=5\r\n"
    "quotednum=\"80\"\r\n"
    "scolor=\"High Color (24bits)\"\r\n"
    "lone=\"\r\n"
    "inner=a \"b\" c\r\n"
    "blank=\r\n";

TEST(IniRead, ValuesAsThePrivateProfileCallsGiveThem) {
    TempDir dir;
    fs::path file = fs::path(dir.path) / "Settings.ini";
    WriteFile(file, kSample);
    struct Case {
        const char* key;
        int fallback;
        int expected;
    } cases[] = {
        {"xdpi", 150, 300},         // key names ignore case, blanks around key and value
        {"after", 0, 12},           // leading number only
        {"type", 6, 0},             // no digits: 0, not the default
        {"sign", 0, -4},
        {"huge", 0, 2147483647},    // saturates instead of wrapping
        {"missing", 842, 842},      // missing key: default
        {"log", 5, 5},              // same key in another section does not count
        {"a comment", 9, 9},        // comment lines hold no keys
        {"blank", 3, 0},            // present but empty: 0
        {"quotednum", 0, 80},       // a surrounding pair of quotes is dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniInt(file.string(), "settings", c.key, c.fallback), c.expected) << c.key;
    EXPECT_EQ(ReadIniString(file.string(), "SETTINGS", "Output", "x"), "/home/u/Out Folder/");
    EXPECT_EQ(ReadIniString(file.string(), "Settings", "blank", "x"), "");
    struct Text { const char* key; const char* expected; };
    const Text texts[] = {
        {"scolor", "High Color (24bits)"},  // one surrounding pair of quotes is dropped
        {"lone", "\""},                     // a lone quote is no pair
        {"inner", "a \"b\" c"},             // quotes inside stay
    };
    for (const Text& t : texts) EXPECT_EQ(ReadIniString(file.string(), "Settings", t.key, "x"), t.expected) << t.key;

    // A UTF-8 byte-order mark does not hide the first section, and a write keeps it.
    fs::path bom = fs::path(dir.path) / "bom.ini";
    WriteFile(bom, "\xEF\xBB\xBF[Settings]\r\nlog=1\r\n");
    EXPECT_EQ(ReadIniInt(bom.string(), "Settings", "log", 0), 1);
    ASSERT_TRUE(WriteIniInt(bom.string(), "Settings", "after", 2));
    EXPECT_EQ(ReadFile(bom), "\xEF\xBB\xBF[Settings]\r\nlog=1\r\nafter=2\r\n");
    EXPECT_EQ(ReadIniString(file.string(), "Settings", "second", "5"), "5");
    EXPECT_EQ(ReadIniString(file.string(), "Nowhere", "log", "d"), "d");
}

TEST(IniRead, MissingFileGivesDefaults) {
    TempDir dir;
    std::string file = dir.path + "none/Settings.ini";
    EXPECT_EQ(ReadIniInt(file, "Settings", "exists", 2), 2);
    EXPECT_EQ(ReadIniString(file, "Settings", "scolor", "High Color (24bits)"), "High Color (24bits)");
}

TEST(IniWrite, UpdatesInPlaceKeepingEveryOtherLine) {
    TempDir dir;
    fs::path file = fs::path(dir.path) / "Settings.ini";
    WriteFile(file, kSample);
    ASSERT_TRUE(WriteIniInt(file.string(), "SETTINGS", "xDpi", 600));
    ASSERT_TRUE(WriteIniString(file.string(), "Settings", "logpath", "/var/log/pix/"));
    ASSERT_TRUE(WriteIniString(file.string(), "Fresh", "k", "v"));
    std::string expected = kSample;
    expected.replace(expected.find("  XDPI = 300  "), 14, "xDpi=600");
    expected += "logpath=/var/log/pix/\r\n[Fresh]\r\nk=v\r\n";
    EXPECT_EQ(ReadFile(file), expected);
    EXPECT_EQ(ReadIniInt(file.string(), "Settings", "XDPI", 0), 600);
}

TEST(IniWrite, AppendsToItsSectionBeforeTheNextOne) {
    TempDir dir;
    fs::path file = fs::path(dir.path) / "a.ini";
    WriteFile(file, "[Settings]\nlog=1\n\n[Later]\nlog=2");
    ASSERT_TRUE(WriteIniString(file.string(), "settings", "after", "3"));
    ASSERT_TRUE(WriteIniString(file.string(), "Later", "x", "y"));
    EXPECT_EQ(ReadFile(file), "[Settings]\nlog=1\nafter=3\n\n[Later]\nlog=2\nx=y\n");
}

TEST(IniWrite, CreatesFileAndSectionAtAUnicodePath) {
    TempDir dir;
    fs::path folder = fs::path(dir.path) / "Ünïcødé 设置";
    fs::create_directory(folder);
    std::string file = (folder / "Settings.ini").string();
    ASSERT_TRUE(WriteIniString(file, "Settings", "input", "/home/ü/输入"));
    ASSERT_TRUE(WriteIniInt(file, "Settings", "runsec", 1));
    EXPECT_EQ(ReadFile(file), "[Settings]\ninput=/home/ü/输入\nrunsec=1\n");
    EXPECT_EQ(ReadIniString(file, "Settings", "INPUT", ""), "/home/ü/输入");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(IniWrite, RefusesLineBreaksAndUnwritableFolders) {
    TempDir dir;
    fs::path file = fs::path(dir.path) / "s.ini";
    WriteFile(file, "[Settings]\nlog=1\n");
    EXPECT_FALSE(WriteIniString(file.string(), "Settings", "output", "a\n[Settings]\nlog=0"));
    EXPECT_FALSE(WriteIniString(file.string(), "Settings", "", "1"));
    EXPECT_EQ(ReadFile(file), "[Settings]\nlog=1\n");
    EXPECT_FALSE(WriteIniString(dir.path + "no/s.ini", "Settings", "log", "1"));
}

// Several keys go in one replacement: existing keys change where they stand,
// new ones join their section, and one bad value leaves the file untouched.
TEST(IniWrite, SeveralKeysAtOnceOrNone) {
    TempDir dir;
    fs::path file = fs::path(dir.path) / "s.ini";
    WriteFile(file, "[Settings]\r\nlog=1\r\n[Later]\r\nx=y\r\n");
    ASSERT_TRUE(WriteIniStrings(file.string(), "settings", {{"after", "3"}, {"LOG", "0"}, {"logpath", ""}}));
    EXPECT_EQ(ReadFile(file), "[Settings]\r\nLOG=0\r\nafter=3\r\nlogpath=\r\n[Later]\r\nx=y\r\n");
    EXPECT_FALSE(WriteIniStrings(file.string(), "Settings", {{"after", "4"}, {"output", "a\nlog=1"}}));
    EXPECT_FALSE(WriteIniStrings(file.string(), "Settings", {{"after", "4"}, {" ", "1"}}));
    EXPECT_EQ(ReadIniInt(file.string(), "Settings", "after", 0), 3);
    ASSERT_TRUE(WriteIniStrings((fs::path(dir.path) / "new.ini").string(), "Settings", {{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(ReadFile(fs::path(dir.path) / "new.ini"), "[Settings]\na=1\nb=2\n");
}

TEST(IniWrite, AReadOnlyFileIsNotWrittenAndALinkIsWrittenThrough) {
    TempDir dir;
    // Read-only: the write fails and later reads give the old value (also for root).
    const std::string readOnly = dir.path + "ro.ini";
    WriteFile(readOnly, "[Settings]\nlog=1\n");
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_FALSE(WriteIniInt(readOnly, "Settings", "log", 0));
    EXPECT_EQ(ReadIniInt(readOnly, "Settings", "log", 5), 1);

    // A link (relative, through a second link) stays a link; its target changes.
    const std::string target = dir.path + "real/Settings.ini";
    WriteFile(target, "[Settings]\nlog=1\n");
    fs::create_symlink("real/Settings.ini", dir.path + "hop.ini");
    fs::create_symlink(dir.path + "hop.ini", dir.path + "Settings.ini");
    ASSERT_TRUE(WriteIniInt(dir.path + "Settings.ini", "Settings", "log", 0));
    EXPECT_TRUE(fs::is_symlink(dir.path + "Settings.ini"));
    EXPECT_TRUE(fs::is_symlink(dir.path + "hop.ini"));
    EXPECT_EQ(ReadFile(target), "[Settings]\nlog=0\n");

    // A dangling link gets its target created.
    fs::create_symlink(dir.path + "made.ini", dir.path + "dangling.ini");
    ASSERT_TRUE(WriteIniInt(dir.path + "dangling.ini", "Settings", "log", 3));
    EXPECT_TRUE(fs::is_symlink(dir.path + "dangling.ini"));
    EXPECT_EQ(ReadFile(dir.path + "made.ini"), "[Settings]\nlog=3\n");
}

TEST(IniWrite, KeepsTheFilesMode) {
    TempDir dir;
    fs::path file = fs::path(dir.path) / "s.ini";
    WriteFile(file, "[Settings]\n");
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(WriteIniInt(file.string(), "Settings", "log", 1));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(IniWrite, ConcurrentWritersLoseNoKey) {
    TempDir dir;
    std::string file = dir.path + "s.ini";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) WriteIniInt(file, "Settings", "k" + std::to_string(t * 25 + i), i);
        });
    for (auto& th : threads) th.join();
    for (int k = 0; k < 100; ++k) EXPECT_EQ(ReadIniInt(file, "Settings", "k" + std::to_string(k), -1), k % 25);
}

TEST(AppFiles, ProgramFolderWhenWritableElsePerUserFolder) {
    TempDir dir;
    // The test program's folder is the build tree, which the build user can write.
    EXPECT_TRUE(IsWritableFolder(dir.path.substr(0, dir.path.size() - 1)));  // without its final '/'
    EXPECT_FALSE(IsWritableFolder(dir.path + "missing"));
    EXPECT_EQ(AppFileFolder(AppFileKind::Config, "pixmora-converter"), ProgramFolder());
}

}  // namespace
