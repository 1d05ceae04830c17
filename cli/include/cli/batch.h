// The batch run of morapixcli: output-folder rules, one conversion per input
// file and the run log.
#pragma once

#include <functional>
#include <string>

#include "cli/inputs.h"
#include "cli/options.h"
#include "engine/conversion/convert.h"
#include "engine/conversion/log.h"

namespace cli {

enum class OutputFolderState {
    NotGiven,  // no -o: each input's own folder
    Given,     // an -o folder, made as far as the system allows
};

// Stores back the -o folder's full path with a trailing '/', without making it.
OutputFolderState NameOutputFolder(std::string& outputFolder);

// Makes the -o folder level by level, storing back its full path with a
// trailing '/'. A folder that cannot be made or written into is reported
// with the system's reason; the batch goes on and its inputs fail.
OutputFolderState PrepareOutputFolder(std::string& outputFolder);

// The output folder of one input under the -o, -d and -# rules.
std::string OutputFolderFor(const std::string& inputPath, const std::string& inputRoot,
                            OutputFolderState outputState, const CommandLineOptions& options);

// Why a conversion failed, in words: what the run can see for itself (an
// output folder that takes no image, an empty or unreadable file), else the
// conversion's own reason. The program says "morapixcli: <input>: <reason>"
// and the run log gets it as the input's Reason= line.
std::string FailureReason(const std::string& inputPath, const engine::ConvertResult& result);

// Receives one line per finished input: "N/TOTAL PATH: PAGES pages, Succeed"
// ("1 page", and "Failed" for a failed input), PAGES being the pages the
// interpreter rendered.
using ProgressSink = std::function<void(const std::string& line)>;

struct BatchResult {
    bool ran = false;              // false when there were no inputs
    int failedInputs = 0;
    std::string LastOutputFolder;  // output folder of the last input started
    bool logRequested = false;     // the run log was to be written
    engine::RunLogFlush log;       // where it went, and whether every record was written
};

// Converts every input with the command-line form of ConvertFile, says why
// each failed input failed, and appends each input's records to the run log
// (unless -g off) as soon as the input is done, so a run that is stopped
// keeps the records of the inputs it finished. The refused -i values come
// first in the log, each a failed input with its reason. Does nothing when
// there are neither inputs nor refused values.
BatchResult ConvertAllInputs(const InputList& inputs, CommandLineOptions& options,
                             const engine::ConversionServices& services, const engine::OptionsSender& sendOptions,
                             engine::LogBuffer& log, const ProgressSink& progress = {});

}  // namespace cli
