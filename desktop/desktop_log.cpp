/*
 * Builds the dated log file names and writes page logs through engine::FlushLog; each RunLog holds
 * one mutex across its two write methods, so they never run at once.
 */
#include "desktop_log.h"

namespace desktop {

std::string DesktopLogFileName(DesktopLog log, const engine::LocalTime& date, Edition edition) {
    const char* prefix = log == DesktopLog::Monitor ? "Monitor_" : edition == Edition::Image ? "morapix_" : "moraquin_";
    return engine::DatedLogFileName(prefix, date);
}

bool FlushDesktopLog(engine::LogBuffer& buffer, DesktopLog log, bool enabled, const std::string& folder,
                     Edition edition, const engine::LocalTime& now) {
    return engine::FlushLog(buffer, {.enabled = enabled, .folder = folder, .fileName = DesktopLogFileName(log, now, edition)});
}

RunLog::RunLog(DesktopLog log, bool enabled, std::string folder, Edition edition)
    : log_(log), enabled_(enabled), folder_(std::move(folder)), edition_(edition) {}

void RunLog::WriteOut() {
    std::lock_guard<std::mutex> hold(writing_);
    // now is left at its default, the current local time, so the day's file is chosen by the date
    // of the write, not of the lines.
    if (!lines_.Empty()) FlushDesktopLog(lines_, log_, enabled_, folder_, edition_);
}

void RunLog::WriteOutAtEnd() {
    std::lock_guard<std::mutex> hold(writing_);
    FlushDesktopLog(lines_, log_, enabled_, folder_, edition_);
}

}  // namespace desktop
