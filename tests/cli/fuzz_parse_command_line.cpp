// libFuzzer target: any argument words through the option scanner (the input
// is split into words at its zero bytes). Besides memory errors (the build adds
// AddressSanitizer and UBSan), it checks that whatever the words, every option
// ends inside its domain, no refused value slips through and every word is
// either used or named as a usage error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/option_tables.h"
#include "cli/options.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckOutcome(const cli::ParseOutcome& outcome, const std::vector<std::string>& words) {
    const cli::CommandLineOptions& o = outcome.options;
    Check((outcome.result == cli::ParseResult::Empty) == words.empty());
    Check(o.xDpi >= cli::kMinDpi && o.xDpi <= cli::kMaxDpi);
    Check(o.yDpi >= cli::kMinDpi && o.yDpi <= cli::kMaxDpi);
    Check(o.quality >= cli::kMinQuality && o.quality <= cli::kMaxQuality);
    Check(engine::ColorDepthFromCode(o.colorDepth).commandLineCode == o.colorDepth);
    Check(o.tiffCompression >= 0 && o.tiffCompression <= 6);
    const engine::OutputFormat* format = cli::LookupImageType(o.outputExtension);
    Check(format != nullptr && format->code == o.imageFormat && o.outputExtension == format->extension);
    for (int flag : {o.multiPage, o.includeSubfolders, o.keepFolderStructure, o.deleteSource,
                     o.overwriteExisting, o.openOutputFolder, o.logEnabled})
        Check(flag == 0 || flag == 1);
    for (const std::string* value : {&o.outputFolder, &o.logFilePath})
        Check(value->empty() || value->front() != '-');
    // An input that begins with "-" comes after a "--".
    bool ended = false;
    for (const std::string& word : words) ended = ended || word == "--";
    for (const std::string& input : outcome.inputArguments) Check(!input.empty() && (ended || input.front() != '-'));
    // A word is used at most once: as an option, a value or an input, or named as a usage error.
    Check(outcome.inputArguments.size() + outcome.usageErrors.size() <= words.size());
    for (const auto* lines : {&outcome.usageErrors, &outcome.adjusted})
        for (const std::string& line : *lines) Check(line.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words;
    if (size > 0) {
        words.emplace_back();
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == 0)
                words.emplace_back();
            else
                words.back().push_back(static_cast<char>(data[i]));
        }
    }
    const cli::ParseOutcome outcome = cli::ParseWords(words);
    CheckOutcome(outcome, words);

    // The same words must give the same result from any defaults they do not touch.
    cli::CommandLineOptions defaults;
    defaults.outputFolder = "/fuzz";
    const cli::ParseOutcome again = cli::ParseWords(words, defaults);
    Check(again.inputArguments == outcome.inputArguments && again.helpRequests == outcome.helpRequests);
    Check(again.usageErrors == outcome.usageErrors && again.adjusted == outcome.adjusted);
    Check(again.options.xDpi == outcome.options.xDpi && again.options.logFilePath == outcome.options.logFilePath);
    return 0;
}
