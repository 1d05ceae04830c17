#include "engine/convert.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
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
    // What the job's output may take, counted against the free space until
    // it is written.
    std::uint64_t unwrittenBytes = 0;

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

// Whether file and the folder that is to hold target are on one file system.
bool SameFileSystem(const std::string& file, const std::string& target) {
    const std::string folder = platform::SplitPath(target).folder;
    platform::FileIdentity a, b;
    return platform::IdentifyFile(file, a) && platform::IdentifyFile(folder.empty() ? "." : folder, b) &&
           a.device == b.device;
}

// The interpreter reads the input through a link in the page folder; its
// messages name the user's file instead, line by line as they come.
class MessagesNamingInput {
public:
    MessagesNamingInput(const InterpreterMessageSink& out, std::string link, const std::string& inputPath)
        : out_(out), link_(std::move(link)), input_(EscapeLogText(inputPath)) {}
    ~MessagesNamingInput() { Forward(std::move(pending_)); }
    MessagesNamingInput(const MessagesNamingInput&) = delete;
    MessagesNamingInput& operator=(const MessagesNamingInput&) = delete;

    void Write(std::string_view piece) {
        pending_ += piece;
        for (std::string::size_type end; (end = pending_.find('\n')) != std::string::npos;) {
            Forward(pending_.substr(0, end + 1));
            pending_.erase(0, end + 1);
        }
    }

private:
    void Forward(std::string text) {
        if (text.empty()) return;
        for (std::string::size_type at = 0; !link_.empty() && (at = text.find(link_, at)) != std::string::npos;
             at += input_.size())
            text.replace(at, link_.size(), input_);
        ReportMessage(out_, text);
    }

    const InterpreterMessageSink& out_;
    std::string link_;
    std::string input_;
    std::string pending_;
};

int RunPages(const ConversionServices& services, std::vector<std::string> arguments, const std::string& inputPath) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pageCount = 0;
    int fileNumber = 0;
    if (!services.interpreter) return -1;
    MessagesNamingInput messages(services.interpreterMessages, arguments.back(), inputPath);
    return services.interpreter(static_cast<int>(arguments.size()), argv.data(), &pageCount, &fileNumber,
                                [&messages](std::string_view text) { messages.Write(text); });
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

    static const EncoderApi kNoEncoder;
    const EncoderApi& api = services.encoder ? *services.encoder : kNoEncoder;
    RunOutputs fileOutputs;
    RunOutputs& runOutputs = services.runOutputs ? *services.runOutputs : fileOutputs;
    // The desktop's output folder is worked out (and made, when it mirrors the
    // input's) when the first output needs it.
    std::optional<std::string> outputFolder;
    if (commandLine) outputFolder = result.outputFolder;
    auto folder = [&]() -> const std::string& {
        if (!outputFolder) outputFolder = OutputFolderFor(policy, input);
        return *outputFolder;
    };
    bool allWritten = true;
    bool outOfSpace = false;
    // Bytes of outputs prepared but not yet written: jobs side by side all
    // draw on the free space the check sees.
    std::uint64_t unwrittenBytes = 0;
    // False once the file system that is to take bytes more has no room left
    // above its reserve (reported once); no output is started after that.
    auto roomToWrite = [&](const std::string& where, std::uint64_t bytes) {
        std::string message;
        if (!outOfSpace && RoomFor(where, bytes, message)) return true;
        if (!outOfSpace) ReportMessage(services.interpreterMessages, message + "\n");
        outOfSpace = true;
        return false;
    };
    // Opens a job and sends it everything but the run: the output path, the
    // images and the options. The path is a name in the page folder, or, when
    // claim is given, the output's own name, chosen and claimed there on the
    // caller's thread. Null when the library gives no handle or the file
    // system to write on has no room left. A multi-page TIFF job takes every
    // page. The job keeps the bytes it drew from unwrittenBytes.
    auto prepare = [&](const std::string& path, RendixOption pathOption, const std::vector<std::string>& images,
                       ReservedOutput* claim) -> std::shared_ptr<EncoderJob> {
        const bool multiPage = pathOption == RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH;
        const std::uint64_t bytes = PagesBytes(images);
        if (!roomToWrite(claim ? folder() : pageFolder.Path(), unwrittenBytes + bytes)) return nullptr;
        auto job = std::make_shared<EncoderJob>(api);
        if (job->Handle() <= 0) return nullptr;
        unwrittenBytes += bytes;
        job->unwrittenBytes = bytes;
        if (multiPage) progress.Write(50);
        if (claim)
            *claim = ReserveOutputPath(folder() + path, policy.existingFilePolicy, &runOutputs, policy.askSaveAs,
                                       policy.saveAsFilter);
        api.setOption(job->Handle(), pathOption, claim ? claim->Path().c_str() : path.c_str(), 0, 0);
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

    // One job per page, encoded on a few threads while the interpreter renders
    // the pages after it. A job writes into the private page folder, so that a
    // stop signal or the interpreter failing leaves nothing in the output
    // folder. Once the interpreter has finished without failing, each output
    // written is given its name (chosen and claimed on the caller's thread)
    // and moved there; results, names and percentages follow page order.
    struct PageResult {
        std::string staged;     // where the job wrote, in the page folder
        std::string candidate;  // the output's name in the output folder
        bool ok = false;
    };
    std::deque<PageResult> finished;  // in page order, not yet settled
    std::optional<OrderedJobs> jobs;
    int submitted = 0;
    int settled = 0;
    int pageTotal = 0;  // 0 while the interpreter runs
    auto settle = [&] {
        for (; pageTotal > 0 && !finished.empty(); finished.pop_front()) {
            const PageResult& page = finished.front();
            ReservedOutput name;
            if (page.ok)
                name = ReserveOutputPath(folder() + page.candidate, policy.existingFilePolicy, &runOutputs,
                                         policy.askSaveAs, policy.saveAsFilter);
            // An output whose name is on another file system than the page
            // folder is copied there, so it needs room there too.
            const bool moved = page.ok && (SameFileSystem(page.staged, name.Path()) ||
                                           roomToWrite(platform::SplitPath(name.Path()).folder,
                                                       static_cast<std::uint64_t>(std::max(0LL, platform::FileSize(page.staged))))) &&
                               platform::MoveFileOver(page.staged, name.Path()) == 0;
            written(moved, name);
            progress.Write((100 * ++settled) / pageTotal);
        }
    };
    auto submit = [&](const std::string& page) {
        if (!jobs) jobs.emplace(services.encoderThreads > 0 ? services.encoderThreads : OrderedJobs::ThreadsFor(INT_MAX));
        ++submitted;
        const std::string candidate = PageOutputBaseName(input.baseName, page) + policy.pageExtension;
        const std::string staged = pageFolder.Path() + kStagedOutputName + std::to_string(submitted);
        std::shared_ptr<EncoderJob> job = prepare(staged, RENDIX_OPTION_OUTPUT_PATH, {page}, nullptr);
        jobs->Add([job] { return job && job->Run(); },
                  [&, staged, candidate, bytes = job ? job->unwrittenBytes : 0](bool ok) {
                      unwrittenBytes -= bytes;
                      finished.push_back({staged, candidate, ok});
                      settle();
                  });
    };
    // Pages the interpreter reports complete go to their jobs at once.
    int pagesTold = 0;
    std::set<std::string> taken;
    std::exception_ptr takeError;
    auto take = [&](int pagesWritten) {
        if (policy.multiPageTiff || takeError) return;
        try {
            for (; pagesTold < pagesWritten; ++pagesTold) {
                // Each copy of a page is a page file of its own, numbered in
                // turn; a number the device wrote no file for is passed over.
                std::string page = PageFilePath(pageFolder.Path(), pagesTold + 1);
                if (platform::IsRegularFile(page)) submit(*taken.insert(std::move(page)).first);
            }
        } catch (...) {
            takeError = std::current_exception();
        }
    };

    int status = 0;
    {
        PagesWrittenListener listener(take);
        status = RunPages(services, InterpreterArguments(pageFolder.Path(), policy.xDpi, policy.yDpi, inputLink),
                          inputPath);
    }
    if (takeError || status < 0) {
        // What the jobs wrote goes with the page folder: nothing was named.
        if (jobs) jobs->Finish();
        if (takeError) std::rethrow_exception(takeError);
        return fail(ConvertOutcome::InterpreterFailed);
    }

    const std::vector<std::string> pages = CollectPageFiles(pageFolder.Path());
    if (!commandLine) {
        result.outputFolder = folder();
        lines.Output(result.outputFolder);
    }
    if (pages.empty()) {
        if (policy.moveFailedSourceToFailed) result.movedSourceTo = MoveSource(inputPath, input, "_failed");
        return fail(ConvertOutcome::NoPages);
    }

    if (policy.multiPageTiff) {
        ReservedOutput name;
        auto job = prepare(input.baseName + "." + FormatOfCode(RENDIX_FORMAT_TIFF)->extension,
                           RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, pages, &name);
        written(job && job->Run(), name);
    } else {
        for (const std::string& page : pages)
            if (!taken.contains(page)) submit(page);
        pageTotal = submitted;
        settle();
        jobs->Finish();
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
