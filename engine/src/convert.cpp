#include "engine/convert.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/formats.h"
#include "engine/free_space.h"
#include "engine/page_files.h"
#include "ordered_jobs.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/signal_cleanup.h"  // ReservedOutput holds one

namespace engine {

namespace {

// The Status cell of a convert-list row: a percentage is written when it is
// above 0 and differs from the last one; "Completed" and "Failed" end the file.
class ItemProgress {
public:
    explicit ItemProgress(const StatusSink& sink) : sink_(sink) { Write(1); }
    void Write(int value) {
        if (!sink_ || value <= 0 || value == current_) return;
        current_ = value;
        sink_(std::to_string(value));
    }
    void Complete() {
        Write(100);
        if (sink_) sink_("Completed");
    }
    void Fail() {
        if (sink_) sink_("Failed");
    }

private:
    const StatusSink& sink_;
    int current_ = 0;
};

// Log lines in the caller's style.
class FileLog {
public:
    FileLog(LogBuffer& buffer, LogStyle style) : buffer_(buffer), style_(style) {}
    // Paths are written with their control characters escaped, so a name
    // holding a line break cannot forge log lines.
    void Input(const std::string& path) {
        const std::string text = EscapeLogText(path);
        buffer_.AppendLog(style_ == LogStyle::Desktop ? DesktopLogLine(kInputTag, text) : RunLogLine("Input=" + text));
    }
    void Output(const std::string& folder) {
        const std::string text = EscapeLogText(folder);
        buffer_.AppendLog(style_ == LogStyle::Desktop ? DesktopLogLine(kOutputTag, text)
                                                      : RunLogLine("Output=" + text));
    }
    void State(bool succeeded) {
        const char* state = succeeded ? "Succeed" : "Failed";
        buffer_.AppendLog(style_ == LogStyle::Desktop ? DesktopLogLine(kStateTag, state)
                                                      : RunLogLine(std::string("Status=") + state));
    }

private:
    LogBuffer& buffer_;
    LogStyle style_;
};

std::string OutputFolderFor(const ConvertPolicy& policy, const platform::PathParts& input) {
    const std::string inputFolder = input.folder;
    switch (policy.outputRule) {
    case OutputFolderRule::SourceFolder:
        return inputFolder;
    case OutputFolderRule::Fixed:
        return platform::WithTrailingSlash(policy.outputFolder);
    case OutputFolderRule::KeepStructure:
        return KeptStructureFolder(inputFolder, policy.inputRoot, policy.outputFolder);
    }
    return inputFolder;
}

// A source moves into a subfolder of its folder under its own name, or under
// the first free numbered form of it when that name is taken; the move never
// replaces a file already there. "" when the move failed otherwise.
std::string MoveSource(const std::string& inputPath, const platform::PathParts& input, const char* subfolder) {
    const std::string ownName = input.folder + subfolder + "/" + input.baseName + input.extension;
    std::string target = ownName;
    // Another process may take the free name first: try the next one a few times.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (platform::MoveFileNoReplace(inputPath, target)) return target;
        if (!platform::NameTaken(target)) break;
        target = MakeNumberedPath(ownName);
    }
    return std::string();
}

class EncoderJob {
public:
    explicit EncoderJob(const EncoderApi& api) : api_(api), handle_(api.create ? api.create() : 0) {}
    ~EncoderJob() {
        if (handle_ > 0) api_.release(handle_);
    }
    EncoderJob(const EncoderJob&) = delete;
    EncoderJob& operator=(const EncoderJob&) = delete;
    int Handle() const { return handle_; }
    bool Run() { return api_.run(handle_) >= 0; }

private:
    const EncoderApi& api_;
    int handle_;
};

// What the outputs of these page files may take at most: the raw pages.
std::uint64_t PagesBytes(const std::vector<std::string>& pages) {
    std::uint64_t bytes = 0;
    for (const std::string& page : pages)
        if (auto file = platform::RandomAccessFile::Open(page)) bytes += file->Size();
    return bytes;
}

int RunPages(const ConversionServices& services, std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pageCount = 0;
    int fileNumber = 0;
    if (!services.interpreter) return -1;
    return services.interpreter(static_cast<int>(arguments.size()), argv.data(), &pageCount, &fileNumber,
                                services.interpreterMessages);
}

}  // namespace

ConvertResult ConvertFile(const std::string& inputPath, const ConvertPolicy& policy,
                          const ConversionServices& services, LogBuffer& log) {
    ConvertResult result;
    FileLog lines(log, policy.logStyle);
    ItemProgress progress(policy.status);
    const bool commandLine = policy.logStyle == LogStyle::CommandLine;
    if (commandLine) {
        result.outputFolder = platform::WithTrailingSlash(policy.outputFolder);
        lines.Input(inputPath);
        lines.Output(result.outputFolder);
    }
    const platform::PathParts input = platform::SplitPath(inputPath);
    auto fail = [&](ConvertOutcome outcome) {
        result.outcome = outcome;
        progress.Fail();
        lines.State(false);
        return result;
    };

    PageFolder pageFolder(services.tempFolder);
    if (!commandLine) lines.Input(inputPath);
    const std::string inputLink = pageFolder.LinkInput(inputPath);
    if (inputLink.empty()) return fail(ConvertOutcome::NoPageFolder);

    const int status = RunPages(services, InterpreterArguments(pageFolder.Path(), policy.xDpi, policy.yDpi, inputLink));
    if (status < 0) return fail(ConvertOutcome::InterpreterFailed);

    const std::vector<std::string> pages = CollectPageFiles(pageFolder.Path());
    if (!commandLine) {
        result.outputFolder = OutputFolderFor(policy, input);
        lines.Output(result.outputFolder);
    }
    if (pages.empty()) {
        if (policy.moveFailedSourceToFailed) result.movedSourceTo = MoveSource(inputPath, input, "_failed");
        return fail(ConvertOutcome::NoPages);
    }

    static const EncoderApi kNoEncoder;
    const EncoderApi& api = services.encoder ? *services.encoder : kNoEncoder;
    RunOutputs fileOutputs;
    RunOutputs& runOutputs = services.runOutputs ? *services.runOutputs : fileOutputs;
    bool allWritten = true;
    bool outOfSpace = false;
    // Bytes of outputs prepared but not yet written: jobs side by side all
    // draw on the free space the check sees.
    std::uint64_t unwrittenBytes = 0;
    // Opens a job and sends it everything but the run: the output name
    // (chosen and claimed here, on the caller's thread, in page order), the
    // images and the options. Null when the library gives no handle or the
    // output folder has no room left. A multi-page TIFF job takes every page.
    auto prepare = [&](const std::string& candidate, RendixOption pathOption, const std::vector<std::string>& images,
                       ReservedOutput& name) -> std::shared_ptr<EncoderJob> {
        const bool multiPage = pathOption == RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH;
        std::string message;
        const std::uint64_t bytes = PagesBytes(images);
        if (outOfSpace || !RoomFor(result.outputFolder, unwrittenBytes + bytes, message)) {
            if (!outOfSpace) {
                if (services.interpreterMessages)
                    services.interpreterMessages(message + "\n");
                else
                    std::fprintf(stderr, "%s\n", message.c_str());
            }
            outOfSpace = true;
            return nullptr;
        }
        auto job = std::make_shared<EncoderJob>(api);
        if (job->Handle() <= 0) return nullptr;
        unwrittenBytes += bytes;
        if (multiPage) progress.Write(50);
        name = ReserveOutputPath(candidate, policy.existingFilePolicy, &runOutputs, policy.askSaveAs,
                                 policy.saveAsFilter);
        api.setOption(job->Handle(), pathOption, name.Path().c_str(), 0, 0);
        if (multiPage) api.setOption(job->Handle(), RENDIX_OPTION_MULTIPAGE, nullptr, 1, 0);
        for (const std::string& image : images) api.addImage(job->Handle(), image.c_str());
        if (multiPage) progress.Write(80);
        if (policy.sendOptions) policy.sendOptions(job->Handle());
        return job;
    };
    auto written = [&](bool ok, ReservedOutput& name) {
        if (ok) {
            name.Keep();
            result.outputs.push_back(name.Path());
        } else {
            allWritten = false;
        }
    };

    if (policy.multiPageTiff) {
        ReservedOutput name;
        auto job = prepare(result.outputFolder + input.baseName + "." + FormatOfCode(RENDIX_FORMAT_TIFF)->extension,
                           RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, pages, name);
        written(job && job->Run(), name);
    } else {
        // The page jobs are independent: they run side by side on a few
        // threads, while names, results and percentages follow page order.
        const int n = static_cast<int>(pages.size());
        OrderedJobs jobs(services.encoderThreads > 0 ? services.encoderThreads : OrderedJobs::ThreadsFor(n));
        for (int j = 1; j <= n; ++j) {
            const std::string& page = pages[j - 1];
            auto name = std::make_shared<ReservedOutput>();
            std::shared_ptr<EncoderJob> job =
                prepare(result.outputFolder + PageOutputBaseName(input.baseName, page) + policy.pageExtension,
                        RENDIX_OPTION_OUTPUT_PATH, {page}, *name);
            jobs.Add([job] { return job && job->Run(); },
                     [&, j, n, name, bytes = job ? PagesBytes({page}) : 0](bool ok) {
                         unwrittenBytes -= bytes;
                         written(ok, *name);
                         progress.Write((100 * j) / n);
                     });
        }
        jobs.Finish();
    }
    pageFolder.Remove();

    // The pages before an error in the print data are written, but the file
    // has failed: its source stays where it is.
    if (status > 0) return fail(ConvertOutcome::PrintDataError);
    if (outOfSpace) return fail(ConvertOutcome::NoOutputSpace);
    if (!allWritten) {
        // In interval mode the source leaves the monitored folder, or every
        // later pass would convert it again.
        if (policy.moveFailedSourceToFailed) result.movedSourceTo = MoveSource(inputPath, input, "_failed");
        return fail(ConvertOutcome::OutputsMissing);
    }
    switch (policy.afterSuccess) {
    case SourceAfterSuccess::Keep:
        break;
    case SourceAfterSuccess::Delete:
        platform::DeleteFile(inputPath);
        break;
    case SourceAfterSuccess::MoveToConverted:
        result.movedSourceTo = MoveSource(inputPath, input, "_converted");
        break;
    }
    result.outcome = ConvertOutcome::Succeeded;
    lines.State(true);
    progress.Complete();
    return result;
}

}  // namespace engine
