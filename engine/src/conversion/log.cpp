/*
 * Formats and writes the conversion logs: local timestamps, lines ending in CR LF, escaping of
 * control bytes in logged text, and dated log file names. Each FlushLog takes the buffer's whole
 * text and appends it in one write. One variant writes to a configured folder and file name. The
 * other writes to a given path, or to a dated file in the program's state folder, and reports why
 * a write failed.
 */
#include "engine/conversion/log.h"

#include <stdio.h>
#include <time.h>

#include <cerrno>

#include "engine/files/naming.h"
#include "platform/appfiles.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace engine {

namespace {

std::string Format(const char* pattern, int a, int b, int c) {
    char text[64];
    // The result is cut to 63 bytes if the pattern yields more.
    snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// One open, one write, one close. The text's line feeds become CR LF on the
// way, as a text-mode write does.
bool AppendToFile(const std::string& path, const std::string& text) {
    std::string bytes;
    // The reserve assumes about one line feed per 16 bytes; more only makes the string grow.
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') bytes.push_back('\r');
        bytes.push_back(c);
    }
    return platform::AppendToRegularFile(path, bytes);
}

}  // namespace

std::string LogFolderBesideProgram() {
    return platform::AppFileFolder(platform::AppFileKind::State, platform::kAppFolderName);
}

LocalTime NowLocal() {
    time_t now = time(nullptr);
    struct tm parts {};
    // tm_year counts from 1900 and tm_mon from 0, hence the adjustments below.
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::string FormatLogTime(const LocalTime& t) {
    char text[80];
    // Only the hour is left unpadded: hour 9, minute 5 and second 7 give "9:05:07".
    snprintf(text, sizeof text, "%d/%02d/%02d %d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

std::string DesktopLogLine(const std::string& tag, const std::string& value) {
    return tag + ": " + value + "\r\n";
}

std::string RunLogLine(const std::string& text) {
    return text + "\r\n";
}

std::string RunLogReasonLine(const std::string& reason) { return RunLogLine("Reason=" + EscapeLogText(reason)); }

std::string EscapeLogText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x20 upward other than 0x7f pass through, bytes of 0x80 and above included.
        // Line feed, carriage return and tab get their backslash forms. Any other control byte
        // becomes hex, so 0x1b turns into "\x1b".
        if (u >= 0x20 && u != 0x7f) {
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        }
    }
    return out;
}

std::string_view TrimmedMessageLine(std::string_view line) {
    // Only the end of the line is trimmed; leading blanks stay.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

std::string_view WithoutInputName(std::string_view line, const std::string& inputPath) {
    // The name is escaped the same way as in logged messages, so the prefix matches them.
    const std::string named = EscapeLogText(inputPath) + ": ";
    // The prefix is removed only when text follows it, so a line holding just the name and colon
    // is returned unchanged.
    if (line.starts_with(named) && line.size() > named.size()) line.remove_prefix(named.size());
    return line;
}

std::string DatedLogFileName(const std::string& prefix, const LocalTime& date) {
    return prefix + Format("%d_%02d_%02d.log", date.year, date.month, date.day);
}

bool FlushLog(LogBuffer& buffer, const LogFileTarget& target) {
    // The buffer is emptied even when logging is off, so its text never piles up.
    const std::string text = buffer.Take();
    if (!target.enabled) return false;
    // An empty folder means the program's state folder; a given folder gets a trailing slash
    // before the file name is added.
    std::string folder = target.folder.empty() ? LogFolderBesideProgram() : platform::WithTrailingSlash(target.folder);
    platform::CreateDirectoryPath(folder);
    return AppendToFile(folder + target.fileName, text);
}

RunLogFlush FlushLog(LogBuffer& buffer, const std::string& logFilePath, const LocalTime& now) {
    std::string path;
    if (!logFilePath.empty()) {
        path = platform::FullPath(logFilePath);
        platform::CreateDirectoryPath(path);
    } else {
        path = LogFolderBesideProgram() + DatedLogFileName("", now);
    }
    const bool written = AppendToFile(path, buffer.Take());
    // errno is read at once, before the platform checks below can change it.
    const int error = errno;
    std::string why;
    if (!written) {
        // A link someone else planted in a shared folder is never followed.
        if (platform::IsPlantedLink(path))
            why = "it is a link that another user made in a shared folder";
        else if (platform::NameTaken(path) && !platform::IsRegularFile(path))
            why = "it is not a regular file";
        else
            why = platform::ErrorText(error);
    }
    // why stays empty when the text was written.
    return {path, written, why};
}

}  // namespace engine
