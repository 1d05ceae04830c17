// The desktop pages' log files: one a day for the convert page, named for the
// edition, and one a day for the monitor.
#pragma once

#include <mutex>
#include <string>
#include <utility>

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

// A run's log: the run adds each file's lines and writes them out when the
// file is done, so a run that is cut short keeps the records of the files it
// finished; the window's thread may write out what it holds at any moment
// (the program is told to end). Writes go one at a time, in the order of
// the lines, so the day's file reads as if the run had written it at once.
class RunLog {
public:
    RunLog(DesktopLog log, bool enabled, std::string folder, Edition edition);

    // Where the run adds its lines.
    engine::LogBuffer& Lines() { return lines_; }

    // Appends the lines held to the day's file in one write; nothing when
    // none are held. Any thread.
    void WriteOut();
    // The last write of a run: as FlushDesktopLog, even when no line is held.
    void WriteOutAtEnd();

private:
    std::mutex writing_;
    engine::LogBuffer lines_;
    const DesktopLog log_;
    const bool enabled_;
    const std::string folder_;
    const Edition edition_;
};

}  // namespace desktop
