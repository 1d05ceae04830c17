// morapixcli: converts print files named on the command line into images.
// Exit status: 0 when every input converted (or only the help was asked for),
// 1 when an input failed or named no file to convert, 2 when the run could not
// start (no encoder library, a usage error, or no input named at all).
#include <cstdio>
#include <optional>

#include "cli/batch.h"
#include "cli/help.h"
#include "cli/inputs.h"
#include "cli/options.h"
#include "engine/conversion/encoder_binding.h"
#include "platform/access.h"
#include "platform/launch.h"
#include "platform/message.h"
#include "platform/signal_cleanup.h"

namespace {

void Say(const std::string& text) {
    platform::ShowMessage(cli::kCommandLineCaption, text, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

constexpr const char* kUsageHint =
    "Usage: morapixcli -i INPUT... [OPTION]...; morapixcli -? lists the options.";

}  // namespace

int main(int argc, char** argv) {
    // A stopped run removes its page images and its unfinished output.
    platform::InstallSignalCleanup();
    const std::optional<engine::EncoderLibrary> encoder = engine::BindEncoder();
    if (!encoder) {
        platform::ShowMessage("Error", engine::kEncoderMissingText, platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok);
        return 2;
    }

    cli::ParseOutcome parsed = cli::ParseArguments(argc, argv);
    // A mistake on the command line costs nothing but a message: nothing is
    // converted, written or deleted.
    if (!parsed.usageErrors.empty()) {
        cli::ReportLines(parsed.usageErrors);
        Say(kUsageHint);
        return 2;
    }
    cli::ReportLines(parsed.adjusted);
    if (parsed.helpRequests > 0) std::fputs(cli::HelpText().c_str(), stdout);
    if (parsed.result == cli::ParseResult::Empty) return 0;
    if (parsed.inputArguments.empty()) {
        if (parsed.helpRequests > 0) return 0;
        Say(kUsageHint);
        return 2;
    }

    cli::CommandLineOptions& options = parsed.options;
    cli::InputList inputs;
    for (const std::string& argument : parsed.inputArguments) {
        const std::size_t repeatsBefore = inputs.repeats.size();
        const std::string refused = cli::AddInputArgument(argument, options.includeSubfolders == 1, inputs);
        if (!refused.empty()) Say(refused);
        for (std::size_t i = repeatsBefore; i < inputs.repeats.size(); ++i) Say(inputs.repeats[i]);
    }
    if (inputs.InputFiles.empty()) Say("No input file found.");

    const engine::ConversionServices services{.encoder = &encoder->Api()};
    engine::CommandLineImageOptions image{.xDpi = options.xDpi,
                                          .yDpi = options.yDpi,
                                          .tiffCompression = options.tiffCompression,
                                          .imageFormat = options.imageFormat,
                                          .quality = options.quality,
                                          .colorDepth = options.colorDepth};
    const engine::OptionsSender sendOptions = [&](int handle) {
        engine::ApplyEncoderOptions(encoder->Api(), handle, image);
    };
    // A terminal shows where a long run is; scripts and logs get nothing extra.
    cli::ProgressSink progress;
    if (platform::StandardErrorIsTerminal())
        progress = [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
    engine::LogBuffer log;
    const cli::BatchResult batch = cli::ConvertAllInputs(inputs, options, services, sendOptions, log, progress);
    if (batch.ran && !inputs.InputFiles.empty() && options.openOutputFolder == 1)
        platform::OpenLocalPath(batch.LastOutputFolder);
    return batch.failedInputs > 0 ? 1 : 0;
}
