#include "cli/batch.h"

#include "engine/naming.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace cli {

OutputFolderState PrepareOutputFolder(std::string& outputFolder) {
    if (outputFolder.empty()) return OutputFolderState::NotGiven;
    // A path that starts with "//" names a network share elsewhere, not a local folder.
    if (outputFolder.rfind("//", 0) == 0) {
        platform::ShowMessage(kCommandLineCaption, "Invalid output path.", platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok);
        return OutputFolderState::Refused;
    }
    outputFolder = platform::WithTrailingSlash(platform::FullPath(outputFolder));
    platform::CreateDirectoryPath(outputFolder);
    return OutputFolderState::Ready;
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

BatchResult ConvertAllInputs(const InputList& inputs, CommandLineOptions& options,
                             const engine::ConversionServices& services, const engine::OptionsSender& sendOptions,
                             engine::LogBuffer& log) {
    BatchResult result;
    if (inputs.InputFiles.empty()) return result;
    const OutputFolderState outputState = PrepareOutputFolder(options.outputFolder);
    if (outputState == OutputFolderState::Refused) {
        result.outputFolderRefused = true;
        return result;
    }
    if (outputState == OutputFolderState::Ready && !platform::IsDirectory(options.outputFolder)) result.outputFolderMissing = options.outputFolder;
    log.AppendLog(engine::RunLogLine(engine::FormatLogTime(engine::NowLocal())));
    // One run: an output name written for one input is never written over
    // by another, whatever -w says.
    engine::RunOutputs runOutputs;
    engine::ConversionServices runServices = services;
    runServices.runOutputs = &runOutputs;
    for (std::size_t i = 0; i < inputs.InputFiles.size(); ++i) {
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
        const engine::ConvertResult converted = engine::ConvertFile(input, policy, runServices, log);
        if (!converted.Succeeded()) ++result.failedInputs;
        if (converted.outcome == engine::ConvertOutcome::NoPageFolder) result.pageFolderRefused = true;
    }
    if (options.logEnabled == 1) {
        result.logRequested = true;
        result.log = engine::FlushLog(log, options.logFilePath);
    }
    result.ran = true;
    return result;
}

}  // namespace cli
