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

}  // namespace desktop
