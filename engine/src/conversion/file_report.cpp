/*
 * Forwards one file's progress to the caller's status sink, and its log lines to the log buffer as
 * desktop tagged lines or run-log key=value lines, depending on the style.
 */
#include "file_report.h"

namespace engine {

void ItemProgress::Write(int value) {
    // Without a sink, every call does nothing; for example, Write(40) twice sends "40" only once,
    // and Write(0) sends nothing.
    if (!sink_ || value <= 0 || value == current_) return;
    current_ = value;
    sink_(std::to_string(value));
}

void ItemProgress::Complete() {
    // If 100 was already written, only "Completed" follows.
    Write(100);
    if (sink_) sink_("Completed");
}

void ItemProgress::Fail() {
    if (sink_) sink_("Failed");
}

void FileLog::Input(const std::string& path) {
    const std::string text = EscapeLogText(path);
    buffer_.AppendLog(style_ == LogStyle::Desktop ? DesktopLogLine(kInputTag, text) : RunLogLine("Input=" + text));
}

void FileLog::Output(const std::string& folder) {
    const std::string text = EscapeLogText(folder);
    buffer_.AppendLog(style_ == LogStyle::Desktop ? DesktopLogLine(kOutputTag, text) : RunLogLine("Output=" + text));
}

void FileLog::SourceKept(const std::string& why) {
    const std::string text = "kept, " + why;
    buffer_.AppendLog(style_ == LogStyle::Desktop ? DesktopLogLine("[Source]", text) : RunLogLine("Source=" + text));
}

void FileLog::State(bool succeeded) {
    const char* state = succeeded ? "Succeed" : "Failed";
    buffer_.AppendLog(style_ == LogStyle::Desktop ? DesktopLogLine(kStateTag, state)
                                                  : RunLogLine(std::string("Status=") + state));
}

void FileLog::Reason(const std::string& reason) {
    // The run-log style writes nothing here, and neither does an empty reason.
    if (style_ == LogStyle::Desktop && !reason.empty())
        buffer_.AppendLog(DesktopLogLine(kReasonTag, EscapeLogText(reason)));
}

}  // namespace engine
