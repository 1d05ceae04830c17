// libFuzzer target: any text through the option scanner. Besides memory errors
// (the build adds AddressSanitizer and UBSan), it checks that whatever the text,
// every option ends inside its domain and no refused value slips through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "cli/option_tables.h"
#include "cli/options.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckOutcome(const cli::ParseOutcome& outcome, std::string_view text) {
    const cli::CommandLineOptions& o = outcome.options;
    Check(outcome.result != cli::ParseResult::Empty || text.empty());
    Check(o.xDpi >= cli::kMinDpi && o.xDpi <= cli::kMaxDpi);
    Check(o.yDpi >= cli::kMinDpi && o.yDpi <= cli::kMaxDpi);
    Check(o.quality >= cli::kMinQuality && o.quality <= cli::kMaxQuality);
    Check(engine::ColorDepthFromCode(o.colorDepth).commandLineCode == o.colorDepth);
    Check(o.tiffCompression >= 0 && o.tiffCompression <= 6);
    const engine::OutputFormat& format = engine::FormatOfCommandLineName(o.outputExtension);
    Check(format.code == o.imageFormat && o.outputExtension == format.extension);
    for (int flag : {o.multiPage, o.includeSubfolders, o.keepFolderStructure, o.deleteSource,
                     o.overwriteExisting, o.openOutputFolder, o.logEnabled})
        Check(flag == 0 || flag == 1);
    for (const std::string* value : {&o.outputFolder, &o.logFilePath})
        Check(value->size() <= cli::kMaxOptionValueLength && (value->empty() || value->front() != '-'));
    for (const std::string& input : outcome.inputArguments)
        Check(!input.empty() && input.size() <= cli::kMaxOptionValueLength && input.front() != '-');
    Check(outcome.inputArguments.size() <= text.size() / 4);  // "-i x" is the shortest input
    if (outcome.result == cli::ParseResult::Refused) Check(!outcome.errors.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cli::ParseOutcome outcome = cli::ParseCommandLine(text);
    CheckOutcome(outcome, text);

    // The same text must give the same result from any defaults it does not touch.
    cli::CommandLineOptions defaults;
    defaults.outputFolder = "/fuzz";
    const cli::ParseOutcome again = cli::ParseCommandLine(text, defaults);
    Check(again.inputArguments == outcome.inputArguments && again.helpRequests == outcome.helpRequests);
    Check(again.options.xDpi == outcome.options.xDpi && again.options.logFilePath == outcome.options.logFilePath);
    return 0;
}
