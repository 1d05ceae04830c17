// The variation points of the three callers of ConvertFile.
#include "engine/convert.h"

#include <utility>

namespace engine {

namespace {
// Holds the settings shared by the two desktop callers. Fields not set here keep ConvertPolicy's
// defaults.
ConvertPolicy DesktopBase(const ConversionSettings& settings, int existingFilePolicy, SaveAsPrompt askSaveAs,
                          OptionsSender sendOptions) {
    ConvertPolicy policy;
    policy.logStyle = LogStyle::Desktop;
    policy.xDpi = settings.xDpi;
    policy.yDpi = settings.yDpi;
    policy.pageExtension = DesktopExtension(settings.formatIndex);
    // This is true only when formatIndex is 6 and multiPage is exactly 1.
    policy.multiPageTiff = settings.formatIndex == 6 && settings.multiPage == 1;
    policy.existingFilePolicy = existingFilePolicy;
    policy.askSaveAs = std::move(askSaveAs);
    policy.saveAsFilter = SaveAsFilter(settings.formatIndex);
    policy.sendOptions = std::move(sendOptions);
    return policy;
}
}  // namespace

ConvertPolicy ConvertPagePolicy(const ConversionSettings& settings, int outputMode,
                                const std::string& destinationFolder, int existingFilePolicy,
                                SaveAsPrompt askSaveAs, StatusSink status, OptionsSender sendOptions) {
    ConvertPolicy policy = DesktopBase(settings, existingFilePolicy, std::move(askSaveAs), std::move(sendOptions));
    // Only outputMode 1 fixes the output folder. Any other mode keeps the default rule and ignores
    // destinationFolder.
    if (outputMode == 1) {
        policy.outputRule = OutputFolderRule::Fixed;
        policy.outputFolder = destinationFolder;
    }
    policy.status = std::move(status);
    return policy;
}

ConvertPolicy MonitorPolicy(const ConversionSettings& settings, const MonitorOptions& monitor,
                            int existingFilePolicy, SaveAsPrompt askSaveAs, OptionsSender sendOptions) {
    ConvertPolicy policy = DesktopBase(settings, existingFilePolicy, std::move(askSaveAs), std::move(sendOptions));
    // Even with a fixed rule, inputRoot is still set from the monitored input folder.
    policy.outputRule = monitor.keepFolderStructure ? OutputFolderRule::KeepStructure : OutputFolderRule::Fixed;
    policy.outputFolder = monitor.monitorOutputFolder;
    policy.inputRoot = monitor.monitorInputFolder;
    // Delete takes precedence: with deleteSource and intervalMode both set, the source is deleted
    // rather than moved.
    policy.afterSuccess = monitor.deleteSource   ? SourceAfterSuccess::Delete
                          : monitor.intervalMode ? SourceAfterSuccess::MoveToConverted
                                                 : SourceAfterSuccess::Keep;
    policy.moveNoPageSourceToFailed = monitor.intervalMode;
    return policy;
}

// This policy is built from scratch rather than from DesktopBase, so askSaveAs, saveAsFilter and
// status stay at their defaults.
ConvertPolicy CommandLinePolicy(int xDpi, int yDpi, const std::string& outputFolder, const std::string& outputExtension,
                                bool multiPageTiff, bool overwriteExisting, bool deleteSource,
                                OptionsSender sendOptions) {
    ConvertPolicy policy;
    policy.logStyle = LogStyle::CommandLine;
    policy.xDpi = xDpi;
    policy.yDpi = yDpi;
    policy.outputRule = OutputFolderRule::Fixed;
    policy.outputFolder = outputFolder;
    // The extension arrives without its dot: "tif" becomes ".tif".
    policy.pageExtension = "." + outputExtension;
    policy.multiPageTiff = multiPageTiff;
    // Only two existing-file policies can come from the command line: Overwrite or CreateNewFile.
    policy.existingFilePolicy = overwriteExisting ? ExistingFilePolicy_Overwrite : ExistingFilePolicy_CreateNewFile;
    policy.afterSuccess = deleteSource ? SourceAfterSuccess::Delete : SourceAfterSuccess::Keep;
    policy.sendOptions = std::move(sendOptions);
    return policy;
}

}  // namespace engine
