/*
 * Checks the log helpers against real files in temporary folders: times and dated names are
 * formatted, interpreter message lines are trimmed and lose the input's name, and a LogBuffer is
 * flushed either to a desktop log (switchable, with a folder and file name) or to a run log at a
 * given path. Each flush test reads the file back and checks that the buffer ends empty whether or
 * not the write succeeded. The last test checks that a free-space refusal escapes control
 * characters in the folder it names.
 */
#include "engine/conversion/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/files/free_space.h"
#include "fakes.h"
#include "platform/appfiles.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace engine;
using fakes::ReadFile;
using fakes::TempDir;

namespace {
const LocalTime kApril1{2015, 4, 1, 9, 5, 7};
}

TEST(LogFormat, TimeAndFileNames) {
    // The hour is not padded (9:05:07), while the month, day, minutes and seconds are.
    EXPECT_EQ(FormatLogTime(kApril1), "2015/04/01 9:05:07");
    EXPECT_EQ(FormatLogTime({2026, 12, 14, 23, 59, 0}), "2026/12/14 23:59:00");
    EXPECT_EQ(DatedLogFileName("Monitor_", kApril1), "Monitor_2015_04_01.log");
    // An empty prefix gives the bare date name.
    EXPECT_EQ(DatedLogFileName("", {2026, 12, 14, 23, 59, 0}), "2026_12_14.log");
}

// The reasons and the convert page's tooltips take interpreter lines through
// these: a line loses its line break and trailing blanks, but keeps the
// indentation of an error report's lines; the input's name (escaped, as the
// messages write it) goes from the front only when more follows it.
TEST(MessageLines, TrimmedAtTheEndAndWithoutTheInputsName) {
    struct Case {
        std::string_view line;
        std::string_view trimmed;
    };
    // Only trailing blanks and line ends go; leading indentation stays, and a line of nothing but
    // blanks becomes empty.
    for (const Case& c : {Case{"Unable to read -.\n", "Unable to read -."}, Case{"range check\r\n", "range check"},
                          Case{"    Error:      ExtraData \t\r\n", "    Error:      ExtraData"},
                          Case{" \t\r\n", ""}, Case{"no line end", "no line end"}})
        EXPECT_EQ(TrimmedMessageLine(c.line), c.trimmed) << c.line;

    // The path holds a real line break, which the messages write as a backslash followed by n.
    const std::string input = "/in/a\nb.pcl";  // a line break in a name is written escaped
    struct Named {
        std::string line;
        std::string_view without;
    };
    // The name goes only when it is escaped, followed by ": ", at the start of the line, and more
    // text follows. A bare prefix, the raw name or a name later in the line stays.
    for (const Named& c : {Named{"/in/a\\nb.pcl: not a PCL or PCL XL print file", "not a PCL or PCL XL print file"},
                           Named{"/in/a\\nb.pcl: ", "/in/a\\nb.pcl: "},
                           Named{"/in/a\nb.pcl: raw name", "/in/a\nb.pcl: raw name"},
                           Named{"Warning: /in/a\\nb.pcl: later", "Warning: /in/a\\nb.pcl: later"}})
        EXPECT_EQ(WithoutInputName(c.line, input), c.without) << c.line;
}

TEST(FlushLog, DesktopLogAppendsBlocksWithCrCrLfAndEmptiesTheBuffer) {
    TempDir dir;
    // FlushLog must create both missing levels. The file is read back with a '/' added, so the
    // flush supplies the separator itself.
    const std::string folder = dir.path + "logs/2015";  // missing levels, no trailing slash
    LogBuffer buffer;
    buffer.AppendLog(DesktopLogLine(kTimeTag, FormatLogTime(kApril1)));
    buffer.AppendLog(DesktopLogLine(kInputTag, "/in/a.pcl"));
    // This empty line leaves no line in the file. Each line written ends in CR CR LF, and the time
    // line brings a blank line before it in both flushes.
    buffer.AppendLog("");
    buffer.AppendLog(DesktopLogLine(kStateTag, "Failed"));
    EXPECT_TRUE(FlushLog(buffer, {.enabled = true, .folder = folder, .fileName = "morapix_2015_04_01.log"}));
    EXPECT_TRUE(buffer.Empty());
    buffer.AppendLog(DesktopLogLine(kTimeTag, FormatLogTime(kApril1)));
    EXPECT_TRUE(FlushLog(buffer, {.enabled = true, .folder = folder, .fileName = "morapix_2015_04_01.log"}));

    const std::string block = "\r\r\n[Time]: 2015/04/01 9:05:07\r\r\n";
    EXPECT_EQ(ReadFile(folder + "/morapix_2015_04_01.log"),
              block + "[Input]: /in/a.pcl\r\r\n[State]: Failed\r\r\n" + block);
}

TEST(FlushLog, DesktopLogSwitchedOffOrUnwritableDropsTheLines) {
    TempDir dir;
    LogBuffer buffer;
    buffer.AppendLog(DesktopLogLine(kInputTag, "/in/a.pcl"));
    // With logging off, FlushLog returns false, still empties the buffer and creates no file.
    EXPECT_FALSE(FlushLog(buffer, {.enabled = false, .folder = dir.path, .fileName = "Monitor_2015_04_01.log"}));
    EXPECT_TRUE(buffer.Empty());
    EXPECT_FALSE(platform::NameTaken(dir.path + "Monitor_2015_04_01.log"));

    fakes::WriteFile(dir.path + "file", "");
    buffer.AppendLog(DesktopLogLine(kInputTag, "/in/a.pcl"));
    // A regular file stands where a folder level is needed, so the write fails. Its lines are
    // dropped, not kept for the next flush.
    EXPECT_FALSE(FlushLog(buffer, {.enabled = true, .folder = dir.path + "file/sub", .fileName = "Monitor_2015_04_01.log"}));
    EXPECT_TRUE(buffer.Empty());
    // A later flush carries none of the dropped lines.
    buffer.AppendLog(DesktopLogLine(kStateTag, "Succeed"));
    EXPECT_TRUE(FlushLog(buffer, {.enabled = true, .folder = dir.path, .fileName = "Monitor_2015_04_01.log"}));
    EXPECT_EQ(ReadFile(dir.path + "Monitor_2015_04_01.log"), "[State]: Succeed\r\r\n");
}

TEST(FlushLog, EmptyDesktopLogFolderMeansTheFolderBesideTheProgram) {
    LogBuffer buffer;
    buffer.AppendLog(DesktopLogLine(kStateTag, "Succeed"));
    // An empty folder means LogFolderBesideProgram(). That folder outlives the test, so the file
    // is removed before and after.
    const std::string path = LogFolderBesideProgram() + "Monitor_1999_01_02.log";
    std::remove(path.c_str());
    EXPECT_TRUE(FlushLog(buffer, {.enabled = true, .folder = "", .fileName = "Monitor_1999_01_02.log"}));
    EXPECT_EQ(ReadFile(path), "[State]: Succeed\r\r\n");
    std::remove(path.c_str());
}

TEST(FlushLog, RunLogGoesToTheGivenPathWithItsFoldersCreated) {
    TempDir dir;
    LogBuffer buffer;
    buffer.AppendLog(RunLogLine(FormatLogTime(kApril1)));
    buffer.AppendLog(RunLogLine("Input=/in/a.pcl"));
    const std::string path = dir.path + "new/deeper/run.log";
    // This overload reports the path it used and whether it wrote.
    RunLogFlush flushed = FlushLog(buffer, path, kApril1);
    EXPECT_EQ(flushed.path, path);
    EXPECT_TRUE(flushed.written);
    EXPECT_EQ(ReadFile(path), "2015/04/01 9:05:07\r\r\nInput=/in/a.pcl\r\r\n");
    EXPECT_TRUE(buffer.Empty());

    buffer.AppendLog(RunLogLine("Status=Failed"));
    // A path ending in '/' names a folder, so nothing is written, yet the buffer is still emptied.
    EXPECT_FALSE(FlushLog(buffer, dir.path + "new/", kApril1).written);  // names a folder
    EXPECT_TRUE(buffer.Empty());
}

// A folder named in a free-space stop reaches the terminal: its control
// characters are escaped as the logs escape them.
TEST(RoomFor, NamesTheFolderWithItsControlCharactersEscaped) {
    TempDir dir;
    const std::string folder = dir.path + "a\x1b]0;owned\x07/";
    ASSERT_TRUE(platform::CreateDirectoryPath(folder));
    std::string message;
    // Half the largest 64-bit byte count is more than any folder has free, so RoomFor refuses and
    // fills the message.
    ASSERT_FALSE(RoomFor(folder, ~0ULL / 2, message));
    // Each control byte appears as \x and two hex digits, and no raw escape byte is left.
    EXPECT_EQ(message.rfind("Not enough free space in " + dir.path + "a\\x1b]0;owned\\x07/: ", 0), 0u) << message;
    EXPECT_EQ(message.find('\x1b'), std::string::npos);
}
