#include "engine/conversion/monitor.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/files/input_files.h"
#include "engine/files/naming.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace engine {

namespace {

bool NeverEntered(const std::string& name) {
    return platform::EqualIgnoringAsciiCase(name, kConvertedFolder) ||
           platform::EqualIgnoringAsciiCase(name, kFailedFolder);
}

// Outcomes after which the source should have left the input folder in
// interval mode (moved or deleted).
bool SourceShouldHaveLeft(ConvertOutcome outcome) {
    return outcome == ConvertOutcome::Succeeded || outcome == ConvertOutcome::NoPages ||
           outcome == ConvertOutcome::OutputsMissing;
}

// Failures that leave the source in place and would come again, the same,
// if it were tried again unchanged: the interpreter refused it, crashed on it,
// ran out of memory or was stopped by its watchdog (and each try of a file
// that hangs it holds up the run that long), or its print data holds an error
// after pages whose outputs were written, or there was no room for them.
bool FailsAgainUnchanged(ConvertOutcome outcome) {
    return outcome == ConvertOutcome::InterpreterFailed || outcome == ConvertOutcome::PrintDataError ||
           outcome == ConvertOutcome::NoOutputSpace;
}

}  // namespace

std::string MonitorStatusText(const std::string& text) { return text.empty() ? text : kCurrentPrefix + text; }

std::string LastFailureText(const std::string& lastFailure) {
    return lastFailure.empty() ? lastFailure : kLastFailurePrefix + lastFailure;
}

std::string MonitorSummaryText(int converted, int failed, const std::string& lastFailure) {
    const std::string counts = "Converted: " + std::to_string(converted) + ", failed: " + std::to_string(failed);
    return failed > 0 ? counts + ". " + LastFailureText(lastFailure) : counts;
}

MonitorWorker::MonitorWorker(MonitorRunSettings settings, MonitorHooks hooks, const StopSignal& stopRequested,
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
    // Passes back to back would keep a processor busy on an unchanged folder.
    const int seconds = std::max(settings_.intervalSeconds, kLeastIntervalSeconds);
    for (;;) {
        Pass();
        for (int i = 0; i < seconds; ++i) {
            if (Stopped()) return;
            if (hooks_.waitASecond)
                hooks_.waitASecond();
            else
                stopRequested_.WaitFor(std::chrono::seconds(1));
        }
        if (Stopped()) return;
    }
}

void MonitorWorker::Pass() {
    files_.clear();
    looks_.clear();
    passOutputs_ = RunOutputs();
    passConverted_ = passFailed_ = 0;
    ScanInputFolder();
    if (files_.empty()) {
        if (hooks_.status) hooks_.status(MonitorStatusText(kNoSupportedFilesText));
        return;
    }
    bool timeWritten = false;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (Stopped()) break;
        ConvertEntry(i, timeWritten);
        // Each file's records reach the log as it is done (the pass's time
        // header with the first), so a run cut short keeps them.
        if (hooks_.flushLog) hooks_.flushLog();
    }
    if (hooks_.status) hooks_.status(PassEndText());
}

// A single run ends with its counts; an interval run shows its last failure
// between passes, and a stopped run keeps it (the line is empty without one).
std::string MonitorWorker::PassEndText() const {
    if (!Stopped() && !settings_.intervalMode) return MonitorSummaryText(passConverted_, passFailed_, lastFailure_);
    return LastFailureText(lastFailure_);
}

void MonitorWorker::ConvertEntry(std::size_t index, bool& timeWritten) {
    const std::string& path = files_[index].sourcePath;
    auto logSkipped = [&](const std::string& text) {
        if (!timeWritten) log_.AppendLog(DesktopLogLine(kTimeTag, FormatLogTime(NowLocal())));
        timeWritten = true;
        log_.AppendLog(DesktopLogLine("[Skipped]", text));
    };
    if (settings_.intervalMode) {
        if (passedOver_.count(path) != 0 || FailedAndUnchanged(path) || StillBeingWritten(index)) return;
        // A link in place of "_converted" or "_failed" would lead the move
        // out of the folder: the files beside it stay where they are.
        const std::string folder = platform::SplitPath(path).folder;
        for (const char* subfolder : {kConvertedFolder, kFailedFolder}) {
            if (!platform::IsSymbolicLink(folder + subfolder)) continue;
            if (linkedFolders_.insert(folder + subfolder).second)
                logSkipped(EscapeLogText(folder + subfolder) + " is a link: the files beside it are passed over");
            return;
        }
    } else if (platform::HeldOpenForWriting(path)) {
        // A single run has no later pass to wait for.
        logSkipped(EscapeLogText(path) + " is still being written");
        return;
    }
    if (!timeWritten) {
        log_.AppendLog(DesktopLogLine(kTimeTag, FormatLogTime(NowLocal())));
        timeWritten = true;
    }
    if (hooks_.status) hooks_.status(MonitorStatusText(path));
    if (!hooks_.convert) return;
    const ConvertResult result = hooks_.convert(path, passOutputs_);
    // A source that changed while it was converted left no output: it is
    // neither converted nor failed, and a later pass takes it once it has
    // stayed the same for the quiet time.
    if (result.outcome == ConvertOutcome::SourceChanged) return;
    if (result.Succeeded()) {
        ++passConverted_;
    } else {
        ++passFailed_;
        lastFailure_ = EscapeLogText(path) + ": " + (result.reason.empty() ? "the conversion failed" : result.reason);
    }
    if (!settings_.intervalMode) return;
    // A source kept because it changed while it was converted is taken again
    // on a later pass, as it is then.
    if (result.sourceChanged) return;
    // A source that stays would be converted again on every pass, each time
    // to a new numbered output: it is passed over for the rest of the run.
    if (SourceShouldHaveLeft(result.outcome) && platform::NameTaken(path)) {
        passedOver_.insert(path);
        log_.AppendLog(DesktopLogLine("[Skipped]", EscapeLogText(path) + " could not leave the monitored folder"));
    } else if (FailsAgainUnchanged(result.outcome)) {
        // As it was when its conversion started: a change since then, however
        // early, makes the next pass try it again.
        failed_[path] = looks_[index];
        log_.AppendLog(DesktopLogLine("[Skipped]", EscapeLogText(path) + " failed: passed over until it changes"));
    }
}

bool MonitorWorker::FailedAndUnchanged(const std::string& path) {
    const auto failed = failed_.find(path);
    if (failed == failed_.end()) return false;
    platform::FileLook now;
    if (platform::LookAtFile(path, now) && now.size == failed->second.size &&
        now.modifiedNs == failed->second.modifiedNs)
        return true;
    failed_.erase(failed);
    return false;
}

bool MonitorWorker::StillBeingWritten(std::size_t index) const {
    platform::FileLook now;
    const std::string& path = files_[index].sourcePath;
    if (!platform::LookAtFile(path, now)) return true;
    if (!(now == looks_[index])) return true;
    const long long quietNs = static_cast<long long>(settings_.quietSeconds) * 1000000000LL;
    // A writer that keeps the file open may pause longer than the quiet time.
    return platform::WallClockNs() - now.modifiedNs < quietNs || platform::HeldOpenForWriting(path);
}

void MonitorWorker::MakeSourceFolders(const std::string& folder) const {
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
    settings_.inputFolder = platform::WithTrailingSlash(settings_.inputFolder);
    ForEachInputFolder(settings_.inputFolder, settings_.includeSubfolders, scan, enter);
}

}  // namespace engine
