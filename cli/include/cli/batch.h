// The batch run of morapixcli: output-folder rules, one conversion per input
// file and the run log.
#pragma once

#include <string>

#include "cli/inputs.h"
#include "cli/options.h"
#include "engine/convert.h"
#include "engine/log.h"

namespace cli {

enum class OutputFolderState {
    NotGiven,  // no -o: each input's own folder
    Ready,     // the -o folder is usable (its levels were created)
    Refused,   // the path cannot be a local folder (it starts with "//")
};

// Checks and creates the -o folder, storing back its full path with a trailing
// '/'. A refused path is reported with the message "Invalid output path.".
OutputFolderState PrepareOutputFolder(std::string& outputFolder);

// The output folder of one input under the -o, -d and -# rules, for an -o
// folder that PrepareOutputFolder did not refuse.
std::string OutputFolderFor(const std::string& inputPath, const std::string& inputRoot,
                            OutputFolderState outputState, const CommandLineOptions& options);

struct BatchResult {
    bool ran = false;              // false when the batch did nothing
    bool outputFolderRefused = false;
    std::string outputFolderMissing;  // the -o folder, when it could not be made (a file or a dangling link there)
    int failedInputs = 0;
    bool pageFolderRefused = false;  // the private page folder could not be made
    std::string LastOutputFolder;  // output folder of the last input started
    bool logRequested = false;     // the run log was to be written
    engine::RunLogFlush log;       // where it went, and whether it was written
};

// Converts every input with the command-line form of ConvertFile and then
// appends the run log (unless -g off). Does nothing when there are no inputs
// or the -o folder is refused.
BatchResult ConvertAllInputs(const InputList& inputs, CommandLineOptions& options,
                             const engine::ConversionServices& services, const engine::OptionsSender& sendOptions,
                             engine::LogBuffer& log);

}  // namespace cli
