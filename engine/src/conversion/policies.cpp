// The variation points of the three callers of ConvertFile.
#include "engine/conversion/convert.h"

#include <utility>

#include "engine/conversion/formats.h"

namespace engine {

namespace {
// Fields common to the convert-page and monitor policies. multiPageTiff holds only when the index
// names the TIFF format and multiPage is exactly 1; an index naming no format gives the default
// format's code, while the extension still comes from DesktopExtension.
ConvertPolicy DesktopBase(const ConversionSettings& settings, ExistingFilePolicy existingFilePolicy,
                          SaveAsPrompt askSaveAs, OptionsSender sendOptions) {
    ConvertPolicy policy;
    policy.logStyle = LogStyle::Desktop;
    policy.xDpi = settings.xDpi;
    policy.yDpi = settings.yDpi;
    policy.pageExtension = DesktopExtension(settings.formatIndex);
    const OutputFormat* format = FormatAtDesktopIndex(settings.formatIndex);
    policy.multiPageTiff = format && format->code == RENDIX_FORMAT_TIFF && settings.multiPage == 1;
    policy.existingFilePolicy = existingFilePolicy;
    policy.askSaveAs = std::move(askSaveAs);
    policy.outputFormat = (format ? *format : DefaultOutputFormat()).code;
    policy.sendOptions = std::move(sendOptions);
    return policy;
}
}  // namespace

ConvertPolicy ConvertPagePolicy(const ConversionSettings& settings, ConvertPageChoices choices) {
    ConvertPolicy policy = DesktopBase(settings, choices.existingFilePolicy, std::move(choices.askSaveAs),
                                       std::move(choices.sendOptions));
    // Without a destination folder, outputRule and outputFolder stay as DesktopBase left them.
    if (choices.toDestinationFolder) {
        policy.outputRule = OutputFolderRule::Fixed;
        policy.outputFolder = std::move(choices.destinationFolder);
    }
    policy.status = std::move(choices.status);
    return policy;
}

ConvertPolicy MonitorPolicy(const ConversionSettings& settings, MonitorOptions monitor) {
    ConvertPolicy policy = DesktopBase(settings, monitor.existingFilePolicy, std::move(monitor.askSaveAs),
                                       std::move(monitor.sendOptions));
    policy.outputRule = monitor.keepFolderStructure ? OutputFolderRule::KeepStructure : OutputFolderRule::Fixed;
    policy.outputFolder = monitor.monitorOutputFolder;
    policy.inputRoot = monitor.monitorInputFolder;
    // Deleting wins over interval mode: with both set the source is deleted, yet a failed source
    // is still moved, since that follows interval mode alone.
    policy.afterSuccess = monitor.deleteSource   ? SourceAfterSuccess::Delete
                          : monitor.intervalMode ? SourceAfterSuccess::MoveToConverted
                                                 : SourceAfterSuccess::Keep;
    policy.moveFailedSourceToFailed = monitor.intervalMode;
    policy.retakeChangedSource = monitor.intervalMode;
    return policy;
}

// The command line has no Save As prompt or status cell; outputs always go to the fixed folder.
ConvertPolicy CommandLinePolicy(CommandLineChoices choices) {
    ConvertPolicy policy;
    policy.logStyle = LogStyle::CommandLine;
    policy.xDpi = choices.xDpi;
    policy.yDpi = choices.yDpi;
    policy.outputRule = OutputFolderRule::Fixed;
    policy.outputFolder = std::move(choices.outputFolder);
    // The extension is given without its dot, so "tif" becomes ".tif".
    policy.pageExtension = "." + choices.outputExtension;
    policy.multiPageTiff = choices.multiPageTiff;
    policy.existingFilePolicy =
        choices.overwriteExisting ? ExistingFilePolicy_Overwrite : ExistingFilePolicy_CreateNewFile;
    policy.afterSuccess = choices.deleteSource ? SourceAfterSuccess::Delete : SourceAfterSuccess::Keep;
    policy.sendOptions = std::move(choices.sendOptions);
    return policy;
}

}  // namespace engine
