// The folder monitor's run: passes over an input folder (or tree) that convert
// every print file found, once or repeatedly with a wait between passes, until
// a stop request. Everything here runs on the monitor's worker thread; the
// window's part is reached only through the hooks.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/conversion/convert.h"
#include "engine/conversion/log.h"
#include "engine/files/naming.h"
#include "engine/conversion/records.h"
#include "engine/conversion/stop_signal.h"
#include "platform/files.h"

namespace engine {

// Shown as "Current: %s" when a pass finds nothing to convert.
inline constexpr const char* kNoSupportedFilesText = "Please add more supported files to the folder!";

// The least wait between two interval passes: a shorter one is taken as this.
inline constexpr int kLeastIntervalSeconds = 1;

// The status line's text for a pass's message or file: "Current: %s", or ""
// for an empty text.
std::string MonitorStatusText(const std::string& text);
inline constexpr const char* kCurrentPrefix = "Current: ";

// The status line after a single run: "Converted: 2, failed: 1", followed by
// ". Last failure: <file>: <reason>" when a file failed. An interval run shows
// "Last failure: <file>: <reason>" between its passes once a file has failed.
std::string MonitorSummaryText(int converted, int failed, const std::string& lastFailure);
std::string LastFailureText(const std::string& lastFailure);
inline constexpr const char* kLastFailurePrefix = "Last failure: ";

struct MonitorRunSettings {
    std::string inputFolder;    // scanned every pass; gets a trailing '/' at the first scan
    std::string outputFolder;   // handed to the after-conversion action, as typed
    bool intervalMode = false;  // passes repeat until a stop request
    bool includeSubfolders = false;
    int intervalSeconds = 0;    // one-second waits between passes; below kLeastIntervalSeconds: that many
    // In interval mode a file whose size or time changed between the scan and
    // its conversion, that was modified less than this long ago, or that a
    // process holds open for writing, is still being written: it is left for
    // a later pass. A single run passes over a file held open for writing.
    int quietSeconds = 2;
};

struct MonitorHooks {
    // Converts one file (ConvertFile with the monitor's policy, into the run's
    // log); passOutputs are the output names the pass has claimed so far.
    std::function<ConvertResult(const std::string& path, RunOutputs& passOutputs)> convert;
    // Sets the status line to the text (already formed; "" empties it).
    std::function<void(const std::string& statusText)> status;
    // Writes the run's log records out: after each file of a pass, and in a
    // single run before the action.
    std::function<void()> flushLog;
    // The after-conversion action of a single run that was not stopped, with
    // the run's output folder.
    std::function<void(const std::string& outputFolder)> afterConversion;
    // One second of the wait between interval passes (a stop request is
    // looked at after each); empty: the thread sleeps for a second, or until
    // the stop request wakes it.
    std::function<void()> waitASecond;
};

class MonitorWorker {
public:
    MonitorWorker(MonitorRunSettings settings, MonitorHooks hooks, const StopSignal& stopRequested, LogBuffer& log);

    // The run: one pass (and the after-conversion action unless stopped), or in
    // interval mode passes with one-second stop checks until a stop request;
    // the passes are at least kLeastIntervalSeconds apart.
    void Run();

    // One scan-and-convert pass over the input folder.
    void Pass();


    const std::vector<FileEntry>& Files() const { return files_; }
    const MonitorRunSettings& Settings() const { return settings_; }

private:
    bool Stopped() const { return stopRequested_.Requested(); }
    // Appends the supported files of the input folder (and, with subfolders,
    // of the folders below it; "_converted" and "_failed" in any case are not
    // entered) to Files(). In interval mode every folder visited gets its
    // "_converted" and "_failed".
    void ScanInputFolder();
    void MakeSourceFolders(const std::string& folder) const;
    bool StillBeingWritten(std::size_t index) const;
    bool FailedAndUnchanged(const std::string& path);
    void ConvertEntry(std::size_t index, bool& timeWritten);
    std::string PassEndText() const;

    MonitorRunSettings settings_;
    MonitorHooks hooks_;
    const StopSignal& stopRequested_;
    LogBuffer& log_;
    std::vector<FileEntry> files_;
    std::vector<platform::FileLook> looks_;  // first look at each entry, taken by the scan
    std::set<std::string> passedOver_;      // sources that could not leave the input folder
    // Sources whose failure would come again, as they were when it began:
    // passed over until their size or time changes.
    std::map<std::string, platform::FileLook> failed_;
    std::set<std::string> linkedFolders_;   // "_converted" or "_failed" links found (logged once)
    RunOutputs passOutputs_;                // output names of the current pass
    int passConverted_ = 0, passFailed_ = 0;  // files of the current pass
    std::string lastFailure_;                 // "<file>: <reason>" of the run's last failed file
};

}  // namespace engine
