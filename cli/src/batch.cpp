#include "cli/batch.h"

#include "engine/files/naming.h"
#include "engine/files/page_files.h"
#include "platform/access.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace cli {

namespace {

void Say(const std::string& text) {
    platform::ShowMessage(kCommandLineCaption, text, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

std::string Shown(const std::string& path) { return engine::EscapeLogText(path); }

// Why no image can be written into folder, naming it; "" when nothing stands
// in the way.
std::string WhyFolderTakesNoImage(const std::string& folder) {
    if (!platform::IsDirectory(folder)) {
        const std::string why = platform::WhyFolderCannotBeMade(folder);
        return "can't create the output folder " + Shown(folder) + ": " + (why.empty() ? "the system refused it" : why);
    }
    const std::string why = platform::WhyNotWritableFolder(folder);
    return why.empty() ? std::string() : "can't write into the output folder " + Shown(folder) + ": " + why;
}

// The run-log record of an input that was not converted: its Input=, Output=
// and Status=Failed lines, then Reason=.
void AppendFailedRecord(engine::LogBuffer& log, const std::string& input, const std::string& outputFolder,
                        const std::string& why) {
    log.AppendLog(engine::RunLogLine("Input=" + Shown(input)));
    log.AppendLog(engine::RunLogLine("Output=" + Shown(outputFolder)));
    log.AppendLog(engine::RunLogLine("Status=Failed"));
    log.AppendLog(engine::RunLogReasonLine(why));
}

}  // namespace

OutputFolderState NameOutputFolder(std::string& outputFolder) {
    if (outputFolder.empty()) return OutputFolderState::NotGiven;
    outputFolder = platform::WithTrailingSlash(platform::FullPath(outputFolder));
    return OutputFolderState::Given;
}

OutputFolderState PrepareOutputFolder(std::string& outputFolder) {
    if (NameOutputFolder(outputFolder) == OutputFolderState::NotGiven) return OutputFolderState::NotGiven;
    platform::CreateDirectoryPath(outputFolder);
    std::string why = WhyFolderTakesNoImage(outputFolder);
    if (!why.empty()) {
        why[0] = 'C';
        Say(why + "; no image can be written there.");
    }
    return OutputFolderState::Given;
}

std::string OutputFolderFor(const std::string& inputPath, const std::string& inputRoot,
                            OutputFolderState outputState, const CommandLineOptions& options) {
    const platform::PathParts parts = platform::SplitPath(inputPath);
    const std::string inputFolder = parts.folder;
    if (outputState == OutputFolderState::NotGiven) return inputFolder;
    if (!(options.includeSubfolders == 1 && options.keepFolderStructure == 1)) return options.outputFolder;
    if (platform::EqualIgnoringAsciiCase(inputRoot, kNoInputRoot)) return options.outputFolder;
    return engine::KeptStructureFolder(inputFolder, inputRoot, options.outputFolder);
}

std::string FailureReason(const std::string& inputPath, const engine::ConvertResult& result) {
    using enum engine::ConvertOutcome;
    if (result.Succeeded()) return std::string();
    // What the run can see for itself comes first; then the conversion's own
    // reason; then what the outcome alone says.
    std::string why;
    if (result.outcome == OutputsMissing) why = WhyFolderTakesNoImage(result.outputFolder);
    if (result.outcome == NoPages && platform::FileSize(inputPath) == 0) why = "the file is empty";
    if (result.outcome == InterpreterFailed) {
        const std::string unreadable = platform::WhyNotReadableFile(inputPath);
        if (!unreadable.empty()) why = "it can't be read: " + unreadable;
    }
    if (result.outcome == NoPageFolder)
        why = "the temporary page folder " + Shown(engine::PageFolderParent()) +
              " can't be used (it must be a folder of this user, not a link)";
    if (why.empty() && !result.reason.empty()) {
        why = engine::EscapeLogText(result.reason);
        if (why[0] >= 'A' && why[0] <= 'Z' && why.size() > 1 && why[1] >= 'a' && why[1] <= 'z') why[0] += 'a' - 'A';
    }
    if (why.empty()) {
        switch (result.outcome) {
        case NoOutputSpace: why = "not enough free space to write its pages"; break;
        case OutputsMissing: why = "an image could not be written into " + Shown(result.outputFolder); break;
        case NoPages: why = "it holds no page"; break;
        case PrintDataError: why = "its print data holds an error (the pages before it were written)"; break;
        default: why = "the interpreter could not process it"; break;
        }
    }
    return why;
}

BatchResult ConvertAllInputs(const InputList& inputs, CommandLineOptions& options,
                             const engine::ConversionServices& services, const engine::OptionsSender& sendOptions,
                             engine::LogBuffer& log, const ProgressSink& progress) {
    BatchResult result;
    if (inputs.InputFiles.empty() && inputs.refused.empty()) return result;
    // With nothing to convert the output folder is only named, not made.
    const OutputFolderState outputState = inputs.InputFiles.empty() ? NameOutputFolder(options.outputFolder)
                                                                     : PrepareOutputFolder(options.outputFolder);
    // The dated run log is named for the day the run started, so one run's
    // records stay together in one file.
    const engine::LocalTime started = engine::NowLocal();
    log.AppendLog(engine::RunLogLine(engine::FormatLogTime(started)));
    result.logRequested = options.logEnabled == 1;
    result.log.written = result.logRequested;
    // The records of the lines so far reach the file at once, in one write.
    const auto flush = [&] {
        if (!result.logRequested) return log.Clear();
        const engine::RunLogFlush flushed = engine::FlushLog(log, options.logFilePath, started);
        if (result.log.written && !flushed.written)
            Say("Can't write the run log: " + Shown(flushed.path) + ": " + flushed.why);
        result.log = {flushed.path, result.log.written && flushed.written};
    };
    // An -i value that yields no file to convert is a failed input of its own.
    for (const RefusedInput& refused : inputs.refused) {
        AppendFailedRecord(log, refused.path, OutputFolderFor(refused.path, kNoInputRoot, outputState, options),
                           refused.why);
        ++result.failedInputs;
    }
    if (!inputs.refused.empty()) flush();
    // One run: an output name written for one input is never written over
    // by another, whatever -w says.
    engine::RunOutputs runOutputs;
    engine::ConversionServices runServices = services;
    runServices.runOutputs = &runOutputs;
    const std::size_t total = inputs.InputFiles.size();
    for (std::size_t i = 0; i < total; ++i) {
        const std::string& input = inputs.InputFiles[i];
        const std::string root = i < inputs.InputRoots.size() ? inputs.InputRoots[i] : kNoInputRoot;
        result.LastOutputFolder = OutputFolderFor(input, root, outputState, options);
        const engine::ConvertPolicy policy = engine::CommandLinePolicy({
            .xDpi = options.xDpi,
            .yDpi = options.yDpi,
            .outputFolder = result.LastOutputFolder,
            .outputExtension = options.outputExtension,
            .multiPageTiff = options.imageFormat == RENDIX_FORMAT_TIFF && options.multiPage == 1,
            .overwriteExisting = options.overwriteExisting == 1,
            .deleteSource = options.deleteSource == 1,
            .sendOptions = sendOptions,
        });
        // What the interpreter says waits for the outcome: a failure is said
        // once, in one line with its reason, in place of the interpreter's lines.
        std::string said;
        runServices.interpreterMessages = [&said](std::string_view text) { said += text; };
        const engine::ConvertResult converted = engine::ConvertFile(input, policy, runServices, log);
        if (converted.Succeeded()) {
            if (!said.empty()) engine::ReportMessage(services.interpreterMessages, said);
        } else {
            ++result.failedInputs;
            const std::string why = FailureReason(input, converted);
            log.AppendLog(engine::RunLogReasonLine(why));
            Say(ProgramLine(Shown(input) + ": " + why));
        }
        flush();
        if (progress) {
            const int pages = converted.pages;
            progress(std::to_string(i + 1) + "/" + std::to_string(total) + " " + Shown(input) + ": " +
                     std::to_string(pages) + (pages == 1 ? " page, " : " pages, ") +
                     (converted.Succeeded() ? "Succeed" : "Failed"));
        }
    }
    result.ran = true;
    return result;
}

}  // namespace cli
