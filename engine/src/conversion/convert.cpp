#include "engine/conversion/convert.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/conversion/formats.h"
#include "engine/files/free_space.h"
#include "engine/files/page_files.h"
#include "converted_source.h"
#include "encoder_job.h"
#include "file_report.h"
#include "interpreter_reason.h"
#include "interpreter_run.h"
#include "multi_page_tiff.h"
#include "ordered_jobs.h"
#include "output_placement.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace engine {

namespace {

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

// What the outputs of these page files may take at most: the raw pages.
std::uint64_t PagesBytes(const std::vector<std::string>& pages) {
    std::uint64_t bytes = 0;
    for (const std::string& page : pages)
        if (auto file = platform::RandomAccessFile::Open(page)) bytes += file->Size();
    return bytes;
}

// One input's conversion, a step a method: the page folder is opened, the
// interpreter renders into it while page jobs encode the pages it completes
// (or the pages are appended to one multi-page TIFF), the outputs are named
// and moved into the output folder in page order, and the source is dealt
// with last.
class FileConversion {
public:
    FileConversion(const std::string& inputPath, const ConvertPolicy& policy, const ConversionServices& services,
                   LogBuffer& log);
    ConvertResult Run();

private:
    bool OpenPageFolder();
    int RenderPages();
    void TakePages(int pagesWritten);
    void SubmitPage(const std::string& page);
    void SettlePages();
    void EncodePages(const std::vector<std::string>& pages);
    void EncodeMultiPageTiff(const std::vector<std::string>& pages);
    void PlaceOutput(bool encoded, const std::string& staged, const std::string& candidate);
    ConvertResult Conclude(int interpreterStatus);
    void ConsumeSource(ConvertedSource::Step step);
    void KeepSource(const std::string& why, bool changed);
    bool ToRetake() const { return policy_.retakeChangedSource && source_.ChangedMeanwhile(); }
    ConvertResult Retake();
    ConvertResult Fail(ConvertOutcome outcome);
    void NoteReason(std::string reason);

    std::shared_ptr<EncoderJob> PrepareJob(const std::string& path, RendixOption pathOption,
                                           const std::vector<std::string>& images);
    std::shared_ptr<EncoderJob> OpenJob(const std::string& path, RendixOption pathOption);
    void AddImages(const EncoderJob& job, const std::vector<std::string>& images);
    void SendOptions(const EncoderJob& job);
    std::string TiffStagedPath() const;
    MultiPageTiff::Steps TiffSteps();
    bool RoomToWrite(const std::string& where, std::uint64_t bytes);
    const std::string& OutputFolder();
    void Report(const std::string& text);

    const std::string& inputPath_;
    const ConvertPolicy& policy_;
    const ConversionServices& services_;
    const platform::PathParts input_;
    // Deleted or moved only while its name still holds the file converted.
    ConvertedSource source_;
    const bool commandLine_;
    const EncoderApi& api_;
    RunOutputs ownOutputs_;
    RunOutputs& runOutputs_;
    ConvertResult result_;
    FileLog lines_;
    ItemProgress progress_;
    PageFolder pageFolder_;
    std::string inputLink_;
    // What the interpreter said about the file, and the first cause of failure.
    InterpreterReason said_;
    std::string reason_;

    // The desktop's output folder is worked out (and made, when it mirrors the
    // input's) when the first output needs it.
    std::optional<std::string> outputFolder_;
    OutputPlacement placement_;
    // Set once the file system that is to take bytes more has no room left
    // above its reserve (reported once); no output is started after that.
    bool outOfSpace_ = false;
    // Bytes of outputs prepared but not yet written: jobs side by side all
    // draw on the free space the check sees.
    std::uint64_t unwrittenBytes_ = 0;

    // Page jobs: one per page, encoded on a few threads while the interpreter
    // renders the pages after it. A job writes into the private page folder,
    // so that a stop signal or the interpreter failing leaves nothing in the
    // output folder. Once the interpreter has finished without failing, each
    // output written is given its name (chosen and claimed on the caller's
    // thread) and moved there; results, names and percentages follow page
    // order.
    struct PageResult {
        std::string staged;     // where the job wrote, in the page folder
        std::string candidate;  // the output's name in the output folder
        bool ok = false;
    };
    std::deque<PageResult> finished_;  // in page order, not yet settled
    int submitted_ = 0;
    int settled_ = 0;
    int pageTotal_ = 0;  // 0 while the interpreter runs
    int pagesTold_ = 0;
    std::set<std::string> taken_;  // page files already given to a job
    std::exception_ptr takeError_;

    MultiPageTiff tiff_;
    // Last, so that it goes first: its threads and done steps use the above.
    std::optional<OrderedJobs> jobs_;
};

// The Status cell's percentage. Rendering takes the first half of a file's
// bar and encoding the second. While the interpreter renders, the number of
// pages is unknown, so the bar approaches the half mark without reaching it:
// after n pages it stands at 50 n / (n + 1) percent (25, 33, 37, 40, ...).
// Once the interpreter has finished, each output settled in page order moves
// it an equal step of the rest. A multi-page TIFF shows 50 and 80 around its
// last pages instead.
constexpr int kRenderingShare = 50;
int RenderingPercent(int pagesFinished) { return kRenderingShare * pagesFinished / (pagesFinished + 1); }
int EncodingPercent(int settled, int total) { return kRenderingShare + (100 - kRenderingShare) * settled / total; }

const EncoderApi& EncoderOf(const ConversionServices& services) {
    static const EncoderApi kNoEncoder;
    return services.encoder ? *services.encoder : kNoEncoder;
}

FileConversion::FileConversion(const std::string& inputPath, const ConvertPolicy& policy,
                               const ConversionServices& services, LogBuffer& log)
    : inputPath_(inputPath),
      policy_(policy),
      services_(services),
      input_(platform::SplitPath(inputPath)),
      source_(inputPath),
      commandLine_(policy.logStyle == LogStyle::CommandLine),
      api_(EncoderOf(services)),
      runOutputs_(services.runOutputs ? *services.runOutputs : ownOutputs_),
      lines_(log, policy.logStyle),
      progress_(policy.status),
      pageFolder_(services.tempFolder),
      placement_(
          policy, services, runOutputs_,
          [this](const std::string& folder, std::uint64_t bytes) { return RoomToWrite(folder, bytes); },
          [this](std::string reason) { NoteReason(std::move(reason)); }),
      tiff_(TiffSteps()) {}

ConvertResult FileConversion::Run() {
    if (commandLine_) {
        result_.outputFolder = platform::WithTrailingSlash(policy_.outputFolder);
        outputFolder_ = result_.outputFolder;
        lines_.Input(inputPath_);
        lines_.Output(result_.outputFolder);
    }
    if (!OpenPageFolder()) {
        NoteReason("Cannot make a page folder in " +
                   (services_.tempFolder.empty() ? platform::TempFolder() : services_.tempFolder));
        return Fail(ConvertOutcome::NoPageFolder);
    }

    source_.Look();
    const int status = RenderPages();
    if (services_.afterRender) services_.afterRender(inputPath_);
    if (takeError_ || status < 0) {
        // What the jobs wrote goes with the page folder: nothing was named.
        if (jobs_) jobs_->Finish();
        if (takeError_) std::rethrow_exception(takeError_);
        if (ToRetake()) return Retake();
        NoteReason(InterpreterFailureReason(said_.Text()));
        return Fail(ConvertOutcome::InterpreterFailed);
    }

    // The pages still in the folder, besides those already taken (and
    // removed once encoded).
    const std::vector<std::string> pages = CollectPageFiles(pageFolder_.Path());
    result_.pages = static_cast<int>(
        taken_.size() + std::count_if(pages.begin(), pages.end(), [this](const auto& p) { return !taken_.contains(p); }));
    if (!commandLine_) {
        result_.outputFolder = OutputFolder();
        lines_.Output(result_.outputFolder);
    }
    if (result_.pages == 0) {
        if (ToRetake()) return Retake();
        // Print data cut short, or with an error, before its first page was
        // complete: that is the reason, not the want of pages.
        if (status > 0) return Conclude(status);
        if (policy_.moveFailedSourceToFailed) ConsumeSource(ConvertedSource::Step::MoveToFailed);
        NoteReason("The print data holds no page");
        return Fail(ConvertOutcome::NoPages);
    }
    if (policy_.multiPageTiff)
        EncodeMultiPageTiff(pages);
    else
        EncodePages(pages);
    pageFolder_.Remove();
    return Conclude(status);
}

bool FileConversion::OpenPageFolder() {
    if (!commandLine_) lines_.Input(inputPath_);
    inputLink_ = pageFolder_.LinkInput(inputPath_);
    return !inputLink_.empty();
}

// Runs the interpreter; the pages it reports complete go to their jobs at once.
// Its messages go on to the caller's sink; the one that names the error is
// kept as the reason of a failure.
int FileConversion::RenderPages() {
    InterpreterRequest request;
    request.arguments = InterpreterArguments(pageFolder_.Path(), policy_.xDpi, policy_.yDpi, inputLink_);
    request.messages = [this](std::string_view text) {
        // The reason goes beside the input's own name, so the name the
        // message starts with is left out of it.
        said_.Line(WithoutInputName(TrimmedMessageLine(text), inputPath_));
        ReportMessage(services_.interpreterMessages, text);
    };
    request.pagesWritten = [this](int pagesWritten) { TakePages(pagesWritten); };
    request.takesPages = true;
    return RunInterpreterOn(services_.interpreter, std::move(request), inputPath_);
}

void FileConversion::TakePages(int pagesWritten) {
    if (takeError_) return;
    try {
        for (; pagesTold_ < pagesWritten; ++pagesTold_) {
            // Each copy of a page is a page file of its own, numbered in
            // turn; a number the device wrote no file for is passed over.
            std::string page = PageFilePath(pageFolder_.Path(), pagesTold_ + 1);
            if (!platform::IsRegularFile(page)) continue;
            const std::string& taken = *taken_.insert(std::move(page)).first;
            if (policy_.multiPageTiff)
                tiff_.Take(taken);
            else
                SubmitPage(taken);
        }
        progress_.Write(RenderingPercent(pagesTold_));
    } catch (...) {
        takeError_ = std::current_exception();
    }
}

void FileConversion::SubmitPage(const std::string& page) {
    if (!jobs_) jobs_.emplace(services_.encoderThreads > 0 ? services_.encoderThreads : OrderedJobs::ThreadsFor(INT_MAX));
    ++submitted_;
    const std::string candidate = PageOutputBaseName(input_.baseName, page) + policy_.pageExtension;
    const std::string staged = pageFolder_.Path() + kStagedOutputName + std::to_string(submitted_);
    std::shared_ptr<EncoderJob> job = PrepareJob(staged, RENDIX_OPTION_OUTPUT_PATH, {page});
    // The page file goes as soon as its job is done with it, so that a long
    // document holds only the pages in flight in the page folder.
    jobs_->Add(
        [job, page] {
            const bool ok = job && job->Run();
            platform::DeleteFile(page);
            return ok;
        },
        [this, staged, candidate, bytes = job ? job->unwrittenBytes : 0](bool ok) {
            unwrittenBytes_ -= bytes;
            finished_.push_back({staged, candidate, ok});
            SettlePages();
        });
}

// Names and moves the finished outputs, in page order, once the interpreter
// has finished (pageTotal_ is known).
void FileConversion::SettlePages() {
    for (; pageTotal_ > 0 && !finished_.empty(); finished_.pop_front()) {
        const PageResult& page = finished_.front();
        if (!page.ok) NoteReason("The encoder could not convert page " + std::to_string(settled_ + 1));
        PlaceOutput(page.ok, page.staged, page.candidate);
        progress_.Write(EncodingPercent(++settled_, pageTotal_));
    }
}

// Gives an output written in the page folder its name in the output folder.
void FileConversion::PlaceOutput(bool encoded, const std::string& staged, const std::string& candidate) {
    if (encoded)
        placement_.Place(staged, OutputFolder() + candidate);
    else
        placement_.Missing();
}

// The pages not yet given to a job get theirs; then every output is settled.
void FileConversion::EncodePages(const std::vector<std::string>& pages) {
    for (const std::string& page : pages)
        if (!taken_.contains(page)) SubmitPage(page);
    pageTotal_ = submitted_;
    SettlePages();
    jobs_->Finish();
}

// The one TIFF: the pages not appended yet (the page held back, and any the
// interpreter did not report as it went) join its job, which then runs. The
// job opens now when no page was appended. It is written in the page folder
// too, and named like a page's output.
void FileConversion::EncodeMultiPageTiff(const std::vector<std::string>& pages) {
    std::vector<std::string> rest;
    for (const std::string& page : pages)
        if (!taken_.contains(page) || page == tiff_.Held()) rest.push_back(page);
    const MultiPageTiff::Outcome tiff = tiff_.Finish(rest);
    const std::string staged = TiffStagedPath();
    const std::string candidate = input_.baseName + "." + FormatOfCode(RENDIX_FORMAT_TIFF)->extension;
    if (!tiff.written) NoteReason(tiff.opened ? "The encoder could not write " + OutputFolder() + candidate
                                              : std::string("The encoder could not take the pages"));
    PlaceOutput(tiff.written, staged, candidate);
}

// The file's outcome after its outputs; on success the source is kept,
// deleted or moved as the policy says.
ConvertResult FileConversion::Conclude(int interpreterStatus) {
    if (ToRetake()) return Retake();
    // The pages before an error in the print data are written, but the file
    // has failed: its source stays where it is.
    if (interpreterStatus > 0) {
        NoteReason(PrintDataErrorReason(said_.Text()));
        return Fail(ConvertOutcome::PrintDataError);
    }
    if (outOfSpace_) return Fail(ConvertOutcome::NoOutputSpace);
    if (!placement_.AllWritten()) {
        // In interval mode the source leaves the monitored folder, or every
        // later pass would convert it again.
        if (policy_.moveFailedSourceToFailed) ConsumeSource(ConvertedSource::Step::MoveToFailed);
        return Fail(ConvertOutcome::OutputsMissing);
    }
    if (policy_.afterSuccess == SourceAfterSuccess::Delete) ConsumeSource(ConvertedSource::Step::Delete);
    if (policy_.afterSuccess == SourceAfterSuccess::MoveToConverted) ConsumeSource(ConvertedSource::Step::MoveToConverted);
    // The source may change between the look above and its step.
    if (result_.sourceChanged && ToRetake()) return Retake();
    result_.outcome = ConvertOutcome::Succeeded;
    result_.outputs = placement_.Written();
    lines_.State(true);
    progress_.Complete();
    return result_;
}

// Deletes or moves the source as step says; a source that cannot go, or is
// no longer the file converted, stays, and the caller is told why.
void FileConversion::ConsumeSource(ConvertedSource::Step step) {
    const ConvertedSource::StepDone done = source_.Take(step);
    if (!done.movedTo.empty()) result_.movedSourceTo = done.movedTo;
    if (done.kept) KeepSource(done.kept->why, done.kept->changed);
}

// The outputs of a source that changed while it was converted show a file
// that is no longer there: they are removed, and the file ends neither
// converted nor failed, for the caller to take again once it stays the same.
ConvertResult FileConversion::Retake() {
    const std::string unremoved = placement_.RemoveWritten();
    result_.sourceChanged = true;
    reason_ = "The source changed while it was converted: its outputs were removed, and it is converted again once "
              "it stays the same" + unremoved;
    return Fail(ConvertOutcome::SourceChanged);
}

void FileConversion::KeepSource(const std::string& why, bool changed) {
    result_.sourceKept = why;
    result_.sourceChanged = changed;
    lines_.SourceKept(why);
    Report("the source was kept: " + why);
}

// A message about this input on the caller's message channel (standard
// error on the command line), naming the input.
void FileConversion::Report(const std::string& text) {
    ReportMessage(services_.interpreterMessages, EscapeLogText(inputPath_) + ": " + text + "\n");
}

ConvertResult FileConversion::Fail(ConvertOutcome outcome) {
    result_.outcome = outcome;
    result_.outputs = placement_.Written();
    result_.reason = reason_;
    progress_.Fail();
    lines_.State(false);
    lines_.Reason(reason_);
    return result_;
}

// The first cause of a failure is its reason: what follows from it adds nothing.
void FileConversion::NoteReason(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
}

// Opens a job and sends it everything but the run: the output path (a name
// in the page folder), the images and the options. Null when the library
// gives no handle or the file system to write on has no room left. The job
// keeps the bytes it drew from unwrittenBytes_.
std::shared_ptr<EncoderJob> FileConversion::PrepareJob(const std::string& path, RendixOption pathOption,
                                                       const std::vector<std::string>& images) {
    const std::uint64_t bytes = PagesBytes(images);
    // The page folder is private: the temporary folder it lies in names its file system.
    if (!RoomToWrite(TempFolderOrDefault(services_.tempFolder), unwrittenBytes_ + bytes)) return nullptr;
    auto job = OpenJob(path, pathOption);
    if (!job) return nullptr;
    unwrittenBytes_ += bytes;
    job->unwrittenBytes = bytes;
    AddImages(*job, images);
    SendOptions(*job);
    return job;
}

// A job with its output path, and the multi-page switch for a multi-page
// TIFF; null when the library gives no handle.
std::shared_ptr<EncoderJob> FileConversion::OpenJob(const std::string& path, RendixOption pathOption) {
    auto job = std::make_shared<EncoderJob>(api_);
    if (job->Handle() <= 0) return nullptr;
    api_.setOption(job->Handle(), pathOption, path.c_str(), 0, 0);
    if (pathOption == RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH)
        api_.setOption(job->Handle(), RENDIX_OPTION_MULTIPAGE, nullptr, 1, 0);
    return job;
}

// A multi-page TIFF shows 50% before its last images go to its job and 80%
// after, while the job has yet to run.
void FileConversion::AddImages(const EncoderJob& job, const std::vector<std::string>& images) {
    if (policy_.multiPageTiff) progress_.Write(50);
    for (const std::string& image : images) api_.addImage(job.Handle(), image.c_str());
    if (policy_.multiPageTiff) progress_.Write(80);
}

void FileConversion::SendOptions(const EncoderJob& job) {
    if (policy_.sendOptions) policy_.sendOptions(job.Handle());
}

std::string FileConversion::TiffStagedPath() const { return pageFolder_.Path() + kStagedOutputName + "tiff"; }

// The multi-page TIFF is written in the page folder too; the page folder is
// private, so the temporary folder it lies in names its file system, and its
// file grows by about the pages it takes at most.
MultiPageTiff::Steps FileConversion::TiffSteps() {
    return {
        .open =
            [this] {
                auto job = OpenJob(TiffStagedPath(), RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH);
                // The job writes each page as it comes, so it needs its options first.
                if (job) SendOptions(*job);
                return job;
            },
        .prepare = [this](const std::vector<std::string>& pages) {
            return PrepareJob(TiffStagedPath(), RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH, pages);
        },
        .add = [this](const EncoderJob& job, const std::vector<std::string>& pages) { AddImages(job, pages); },
        .room = [this](const std::vector<std::string>& pages) {
            return RoomToWrite(TempFolderOrDefault(services_.tempFolder), PagesBytes(pages));
        },
    };
}

// False once the file system that is to take bytes more has no room left
// above its reserve; the first such answer is reported.
bool FileConversion::RoomToWrite(const std::string& where, std::uint64_t bytes) {
    std::string message;
    if (!outOfSpace_ && RoomFor(where, bytes, message)) return true;
    if (!outOfSpace_) {
        ReportMessage(services_.interpreterMessages, EscapeLogText(inputPath_) + ": " + message + "\n");
        NoteReason(message);
    }
    outOfSpace_ = true;
    return false;
}

const std::string& FileConversion::OutputFolder() {
    if (!outputFolder_) outputFolder_ = OutputFolderFor(policy_, input_);
    return *outputFolder_;
}

}  // namespace

ConvertResult ConvertFile(const std::string& inputPath, const ConvertPolicy& policy,
                          const ConversionServices& services, LogBuffer& log) {
    return FileConversion(inputPath, policy, services, log).Run();
}

}  // namespace engine
