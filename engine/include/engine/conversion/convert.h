// ConvertFile: one input print file to its output images. The same pipeline
// serves the convert page, the folder monitor and the command line; what
// differs between them is the ConvertPolicy the caller passes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/conversion/encoder_api.h"
#include "engine/interpreter/request.h"
#include "engine/conversion/log.h"
#include "engine/files/naming.h"
#include "engine/conversion/records.h"

namespace engine {

// An interpreter entry: runs a request as RunInterpreter does and returns its
// status.
using InterpreterEntry = std::function<int(const InterpreterRequest& request)>;

// Receives the Status texts of a convert-list row: "1" when the file starts,
// then percentages up to "100" (each above 0 and different from the last),
// and "Completed" or "Failed" at the end.
using StatusSink = std::function<void(const std::string& statusText)>;

// Sends the caller's image options to an open encoder job (ApplyEncoderOptions).
using OptionsSender = std::function<void(int handle)>;

// What the conversion runs on.
struct ConversionServices {
    // Empty: the interpreter in a process of its own (RunInterpreterProcess),
    // as the programs run it; tests put a stand-in here.
    InterpreterEntry interpreter;
    const EncoderApi* encoder = nullptr;
    std::string tempFolder;  // "" = the user's temporary folder; page folders go below its "qelt-<uid>/"
    // The output names of the run this conversion belongs to (a batch, a
    // monitor pass); they count as taken. Null: only this file's own outputs.
    RunOutputs* runOutputs = nullptr;
    InterpreterMessageSink interpreterMessages;  // empty: standard error
    // Page jobs of one input encoded at once: 0 = one per processor (at most
    // 8); 1 = one after another on the calling thread.
    int encoderThreads = 0;
    // Test seams: called with the input once the interpreter has read it, and
    // with an output's name once it is claimed, before the output moves in.
    std::function<void(const std::string& inputPath)> afterRender;
    std::function<void(const std::string& outputPath)> afterClaim;
};

enum class LogStyle {
    Desktop,      // "[Input]" before the interpreter, "[Output]" after it, "[State]" at the end
    CommandLine,  // "Input=" and "Output=" at the start, "Status=" at the end
};

enum class OutputFolderRule {
    SourceFolder,   // the input's own folder
    Fixed,          // outputFolder
    KeepStructure,  // the input's folder with its leading inputRoot replaced by outputFolder, created
};

enum class SourceAfterSuccess { Keep, Delete, MoveToConverted };

// The subfolders of a source's folder that handled sources move into; the
// folder monitor's tree scan never enters them.
inline constexpr const char* kConvertedFolder = "_converted";
inline constexpr const char* kFailedFolder = "_failed";

struct ConvertPolicy {
    LogStyle logStyle = LogStyle::Desktop;
    int xDpi = 150;  // rendering resolution
    int yDpi = 150;
    OutputFolderRule outputRule = OutputFolderRule::SourceFolder;
    std::string outputFolder;  // Fixed and KeepStructure; gets a trailing '/'
    std::string inputRoot;     // KeepStructure; gets a trailing '/'
    std::string pageExtension = ".tif";  // per-page outputs, with its dot
    bool multiPageTiff = false;          // one ".tif" for all pages
    ExistingFilePolicy existingFilePolicy = ExistingFilePolicy_CreateNewFile;
    SaveAsPrompt askSaveAs;              // "Ask always"
    RendixFormat outputFormat = RENDIX_FORMAT_TIFF;  // what the outputs are, as the prompt is told
    OptionsSender sendOptions;
    StatusSink status;                   // convert page only
    SourceAfterSuccess afterSuccess = SourceAfterSuccess::Keep;
    // Monitor in interval mode: a source without pages, or whose outputs were
    // not all written, moves into "_failed" so the next pass does not find it.
    bool moveFailedSourceToFailed = false;
    // Monitor in interval mode: a source that changed while it was converted
    // (its name holds another or a modified file, or a writer has it open) has
    // the outputs of that conversion removed; the file is not concluded, so
    // that the monitor converts it again once it stays the same.
    bool retakeChangedSource = false;
};

enum class ConvertOutcome {
    Succeeded,
    NoPageFolder,       // the private page folder could not be made
    InterpreterFailed,  // the interpreter returned -1
    NoPages,            // the interpreter left no page image
    PrintDataError,     // a job of the print data ended with an error; its earlier pages were written
    NoOutputSpace,      // an output would have eaten into the output file system's free-space reserve
    OutputsMissing,     // an output was not written (no job handle, or the run failed)
    SourceChanged,      // the source changed while it was converted; no output was kept (retakeChangedSource)
};

struct ConvertResult {
    ConvertOutcome outcome = ConvertOutcome::NoPageFolder;
    std::string outputFolder;          // empty when the interpreter failed
    std::vector<std::string> outputs;  // the names that were written
    int pages = 0;                     // page images the interpreter left
    std::string movedSourceTo;         // where the source went, if it was moved
    std::string reason;                // why the file failed, in words; empty on success
    // Why a source that was to be deleted or moved was kept ("" otherwise);
    // sourceChanged when it was kept because the name no longer holds the
    // file converted, unchanged, or a writer still has it open, and with the
    // outcome SourceChanged.
    std::string sourceKept;
    bool sourceChanged = false;
    bool Succeeded() const { return outcome == ConvertOutcome::Succeeded; }
};

// Converts one input. The source is deleted or moved only when every output
// was written; the page images live in a private folder removed before return.
// No output is started that would leave less than the free-space reserve on
// its file system.
ConvertResult ConvertFile(const std::string& inputPath, const ConvertPolicy& policy,
                          const ConversionServices& services, LogBuffer& log);

// The three callers' policies.

// The convert page's choices beyond the image settings.
struct ConvertPageChoices {
    bool toDestinationFolder = false;  // else each input's own folder
    std::string destinationFolder;
    ExistingFilePolicy existingFilePolicy = ExistingFilePolicy_CreateNewFile;
    SaveAsPrompt askSaveAs;
    StatusSink status;
    OptionsSender sendOptions;
};
ConvertPolicy ConvertPagePolicy(const ConversionSettings& settings, ConvertPageChoices choices);

// The monitor page's choices beyond the image settings.
struct MonitorOptions {
    std::string monitorInputFolder;
    std::string monitorOutputFolder;
    bool keepFolderStructure = false;  // "Keep original subfolder"
    bool deleteSource = false;         // "Delete source file when success"
    bool intervalMode = false;         // "Monitoring interval"
    ExistingFilePolicy existingFilePolicy = ExistingFilePolicy_CreateNewFile;
    SaveAsPrompt askSaveAs;
    OptionsSender sendOptions;
};
ConvertPolicy MonitorPolicy(const ConversionSettings& settings, MonitorOptions monitor);

// The command line's choices for one input.
struct CommandLineChoices {
    int xDpi = 150;
    int yDpi = 150;
    std::string outputFolder;
    std::string outputExtension = "tif";  // three letters, no dot
    bool multiPageTiff = false;           // TIFF with -m
    bool overwriteExisting = false;       // -w
    bool deleteSource = false;            // -s
    OptionsSender sendOptions;
};
ConvertPolicy CommandLinePolicy(CommandLineChoices choices);

}  // namespace engine
