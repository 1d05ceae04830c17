// The log files: a LogBuffer collects lines during a run and FlushLog
// appends it to the dated file in one write. Lines are built ending in "\r\n"
// and every '\n' is written as "\r\n", so each line ends with CR CR LF on disk.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace engine {

// Local wall-clock time as the logs print it.
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime NowLocal();

// "%d/%02d/%02d %d:%02d:%02d": year, month, day, hour (no leading zero), minute, second.
std::string FormatLogTime(const LocalTime& t);

// Lines may be added on one thread while another takes them (the desktop
// writes out what a run holds when the program is told to end).
class LogBuffer {
public:
    // Appends text at the end; an empty text changes nothing.
    void AppendLog(const std::string& text) {
        std::lock_guard<std::mutex> hold(lock_);
        text_ += text;
    }
    std::string Text() const {
        std::lock_guard<std::mutex> hold(lock_);
        return text_;
    }
    bool Empty() const {
        std::lock_guard<std::mutex> hold(lock_);
        return text_.empty();
    }
    void Clear() { Take(); }
    // The text held, which the buffer no longer holds.
    std::string Take() {
        std::lock_guard<std::mutex> hold(lock_);
        std::string text;
        text.swap(text_);
        return text;
    }

private:
    mutable std::mutex lock_;
    std::string text_;
};

// Line builders. Desktop logs: "%s: %s\r\n" from a tag and a value; the run
// log: "%s\r\n".
inline constexpr const char* kTimeTag = "\r\n[Time]";
inline constexpr const char* kInputTag = "[Input]";
inline constexpr const char* kOutputTag = "[Output]";
inline constexpr const char* kStateTag = "[State]";
inline constexpr const char* kReasonTag = "[Reason]";  // after "[State]: Failed" in the desktop logs
std::string DesktopLogLine(const std::string& tag, const std::string& value);
std::string RunLogLine(const std::string& text);
// The run log's "Reason=" line after "Status=Failed": why the input failed,
// its control characters escaped (EscapeLogText).
std::string RunLogReasonLine(const std::string& reason);

// text with its control characters written as C escapes ("\\n", "\\r",
// "\\t", "\\x1b"), for paths in log lines: a line break in a file name
// must not start a line of its own.
std::string EscapeLogText(const std::string& text);

// An interpreter message line as reasons and the convert page's tooltips
// take it: without its line break and the blanks, tabs and carriage returns
// before it.
std::string_view TrimmedMessageLine(std::string_view line);

// line without the name of inputPath (as EscapeLogText writes it) and ": "
// in front, when more follows them: a message about an input is said beside
// the input's own name.
std::string_view WithoutInputName(std::string_view line, const std::string& inputPath);

// The folder of logs whose folder is "the program's folder": the program's
// folder when writable, else the per-user state folder of pixmora-converter.
std::string LogFolderBesideProgram();

// A dated log file's name: prefix, then "%d_%02d_%02d.log" of the date (the
// run log has no prefix: "2015_04_01.log").
std::string DatedLogFileName(const std::string& prefix, const LocalTime& date);

// Where a desktop page's lines go.
struct LogFileTarget {
    bool enabled = false;  // the preferences' "log"
    std::string folder;    // the preferences' "logpath"; empty: the folder beside the program
    std::string fileName;  // the day's file (DatedLogFileName)
};

// Desktop pages: when enabled, appends the buffer to the target's file,
// creating its folder level by level. The buffer is emptied in every case.
// True when the lines were written.
bool FlushLog(LogBuffer& buffer, const LogFileTarget& target);

// Command line: appends the buffer to logFilePath (its folders created; a
// relative path is taken below the current folder), or when that is empty to
// the dated run log (no prefix) beside the program. The buffer is emptied in every case.
struct RunLogFlush {
    std::string path;     // the file the lines were meant for
    bool written = false;
    std::string why;      // why they were not written, in words
};
RunLogFlush FlushLog(LogBuffer& buffer, const std::string& logFilePath, const LocalTime& now = NowLocal());

}  // namespace engine
