/*
 * Runs the folder monitor. Run makes one pass, or in interval mode repeats passes until a stop is
 * requested. Each pass scans the input folder into files_, with a parallel looks_ entry taken at
 * scan time for each file. It then converts the entries in order through the convert hook, counts
 * successes and failures, and reports status text. In interval mode, a file still changing since
 * the scan is skipped for that pass. A file whose outcome should have removed it but which is
 * still there is put in passedOver_ and skipped for the rest of the run.
 */
#include "engine/monitor.h"

#include <chrono>
#include <thread>
#include <utility>

#include "engine/input_files.h"
#include "engine/naming.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace engine {

namespace {

// This is the folder filter given to ForEachInputFolder: the converted and failed folders match
// whatever their ASCII case.
bool NeverEntered(const std::string& name) {
    return platform::EqualIgnoringAsciiCase(name, kConvertedFolder) ||
           platform::EqualIgnoringAsciiCase(name, kFailedFolder);
}

// Outcomes after which the source should have left the input folder in
// interval mode (moved or deleted). After the others it stays to be tried again.
bool SourceShouldHaveLeft(ConvertOutcome outcome) {
    return outcome == ConvertOutcome::Succeeded || outcome == ConvertOutcome::NoPages ||
           outcome == ConvertOutcome::OutputsMissing;
}

}  // namespace

std::string MonitorStatusText(const std::string& text) { return text.empty() ? text : "Current: " + text; }

std::string LastFailureText(const std::string& lastFailure) {
    return lastFailure.empty() ? lastFailure : "Last failure: " + lastFailure;
}

std::string MonitorSummaryText(int converted, int failed, const std::string& lastFailure) {
    const std::string counts = "Converted: " + std::to_string(converted) + ", failed: " + std::to_string(failed);
    return failed > 0 ? counts + ". " + LastFailureText(lastFailure) : counts;
}

MonitorWorker::MonitorWorker(MonitorRunSettings settings, MonitorHooks hooks, const std::atomic<int>& stopRequested,
                             LogBuffer& log)
    : settings_(std::move(settings)), hooks_(std::move(hooks)), stopRequested_(stopRequested), log_(log) {}

void MonitorWorker::Run() {
    if (!settings_.intervalMode) {
        Pass();
        if (Stopped()) return;
        // The records reach the log before the action, which may end the program.
        if (hooks_.flushLog) hooks_.flushLog();
        if (hooks_.afterConversion) hooks_.afterConversion(settings_.outputFolder);
        return;
    }
    if (Stopped()) return;
    for (;;) {
        Pass();
        // The interval is slept in one-second steps, so a stop is noticed within about a second
        // rather than after the whole interval.
        for (int i = 0; i < settings_.intervalSeconds; ++i) {
            if (Stopped()) return;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (Stopped()) return;
    }
}

void MonitorWorker::Pass() {
    files_.clear();
    looks_.clear();
    // Each pass starts a fresh RunOutputs, so names chosen in an earlier pass are not treated as
    // this run's own.
    passOutputs_ = RunOutputs();
    passConverted_ = passFailed_ = 0;
    ScanInputFolder();
    if (files_.empty()) {
        if (hooks_.status) hooks_.status(MonitorStatusText(kNoSupportedFilesText));
        return;
    }
    // The time line is logged once per pass, just before the first file that is actually
    // converted; a pass that skips every file logs no time.
    bool timeWritten = false;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (Stopped()) break;
        ConvertEntry(i, timeWritten);
    }
    if (hooks_.status) hooks_.status(PassEndText());
}

// A stopped run leaves the line empty; a single run ends with its counts, and
// an interval run shows its last failure between passes.
std::string MonitorWorker::PassEndText() const {
    if (Stopped()) return std::string();
    if (!settings_.intervalMode) return MonitorSummaryText(passConverted_, passFailed_, lastFailure_);
    return LastFailureText(lastFailure_);
}

void MonitorWorker::ConvertEntry(std::size_t index, bool& timeWritten) {
    const std::string& path = files_[index].sourcePath;
    if (settings_.intervalMode && (passedOver_.count(path) != 0 || StillBeingWritten(index))) return;
    if (!timeWritten) {
        log_.AppendLog(DesktopLogLine(kTimeTag, FormatLogTime(NowLocal())));
        timeWritten = true;
    }
    if (hooks_.status) hooks_.status(MonitorStatusText(path));
    // Without a convert hook the status still names the file, but nothing is counted.
    if (!hooks_.convert) return;
    const ConvertResult result = hooks_.convert(path, passOutputs_);
    if (result.Succeeded()) {
        ++passConverted_;
    } else {
        ++passFailed_;
        // lastFailure_ outlives the pass, so the interval status keeps the newest failure until
        // another one replaces it.
        lastFailure_ = EscapeLogText(path) + ": " + (result.reason.empty() ? "the conversion failed" : result.reason);
    }
    // A source that stays would be converted again on every pass, each time
    // to a new numbered output: it is passed over for the rest of the run.
    if (settings_.intervalMode && SourceShouldHaveLeft(result.outcome) && platform::NameTaken(path)) {
        passedOver_.insert(path);
        log_.AppendLog(DesktopLogLine("[Skipped]", EscapeLogText(path) + " could not leave the monitored folder"));
    }
}

bool MonitorWorker::StillBeingWritten(std::size_t index) const {
    platform::FileLook now;
    // A file that cannot be looked at now, or whose look differs from the one taken at scan,
    // counts as still being written.
    if (!platform::LookAtFile(files_[index].sourcePath, now)) return true;
    if (!(now == looks_[index])) return true;
    // The product is taken in long long so that a large quietSeconds cannot overflow int; with
    // quietSeconds 5, the file must be unmodified for at least 5e9 ns.
    const long long quietNs = static_cast<long long>(settings_.quietSeconds) * 1000000000LL;
    return platform::WallClockNs() - now.modifiedNs < quietNs;
}

void MonitorWorker::MakeSourceFolders(const std::string& folder) const {
    // Only interval mode makes the converted and failed subfolders, in each folder after its names
    // are collected.
    if (!settings_.intervalMode) return;
    platform::CreateDirectoryPath(folder + kConvertedFolder + "/");
    platform::CreateDirectoryPath(folder + kFailedFolder + "/");
}

void MonitorWorker::ScanInputFolder() {
    const auto enter = [](const std::string& name) { return !NeverEntered(name); };
    const auto scan = [this](const std::string& folder, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            FileEntry entry;
            entry.sourcePath = folder + name;
            platform::FileLook look;
            platform::LookAtFile(entry.sourcePath, look);
            files_.push_back(std::move(entry));
            looks_.push_back(look);
        }
        MakeSourceFolders(folder);
    };
    // The trailing slash lets scan build each path as folder + name.
    settings_.inputFolder = platform::WithTrailingSlash(settings_.inputFolder);
    ForEachInputFolder(settings_.inputFolder, settings_.includeSubfolders, scan, enter);
}

}  // namespace engine
