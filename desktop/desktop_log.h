// The desktop pages' log files: one a day for the convert page, named for the
// edition, and one a day for the monitor.
#pragma once

#include <string>

#include "edition.h"
#include "engine/conversion/log.h"

namespace desktop {

enum class DesktopLog { Conversion, Monitor };

// "morapix_%d_%02d_%02d.log" in the image edition ("moraquin_..." in the
// TIFF-only one) and "Monitor_%d_%02d_%02d.log", for the date.
std::string DesktopLogFileName(DesktopLog log, const engine::LocalTime& date, Edition edition);

// When enabled (the preferences' "log"), appends the page's lines to the
// day's file in folder (the preferences' "logpath"; empty: the folder beside
// the program). The buffer is emptied in every case; true when written.
bool FlushDesktopLog(engine::LogBuffer& buffer, DesktopLog log, bool enabled, const std::string& folder,
                     Edition edition, const engine::LocalTime& now = engine::NowLocal());

}  // namespace desktop
