// The convert page's batch run: the Convert/Stop button, the job that converts
// the list row by row on the page's run, and the locking of the page's
// controls while a batch runs.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include "after_conversion.h"
#include "controls.h"
#include "convert_page.h"
#include "desktop_log.h"
#include "engine/conversion/after_action.h"
#include "engine/conversion/convert.h"
#include "engine/conversion/encoder_binding.h"
#include "platform/message.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "product.h"
#include "progress_list.h"

namespace desktop {

namespace {
constexpr const char* kContinueQuestion = "Some files has been processed,\r\nYes = Continue convert, No = New convert";

// Everything a batch needs, taken when it starts; the job reads nothing else of the page.
struct Batch {
    std::vector<std::string> sources;
    std::vector<bool> passOver;  // rows converted before, left out when the user continues
    OutputPlace outputPlace = OutputPlace::BesideSource;
    std::string destinationText;
    engine::ExistingFilePolicy existingFilePolicy = engine::ExistingFilePolicy_CreateNewFile;
    int afterAction = 0;
    engine::ConversionSettings settings;
    const engine::EncoderApi* encoder = nullptr;  // null: nothing is converted
};

// The interpreter's messages come in pieces; kept line by line, blank lines left out.
void AddMessageLines(std::vector<std::string>& lines, std::string_view text) {
    static constexpr std::size_t kMaxLines = 10;  // a tooltip, not a log
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = engine::TrimmedMessageLine(text.substr(start, end - start));
        if (!line.empty() && lines.size() < kMaxLines) lines.emplace_back(line);
        start = end + 1;
    }
}

// The reason, then what else the interpreter said. The row names the file,
// so a line's leading name is left out, and a line the reason holds already
// (the interpreter's last) is not said twice.
std::string FailureText(const std::string& source, const std::string& reason, const std::vector<std::string>& said) {
    std::string text = reason;
    for (const std::string& whole : said) {
        const std::string_view line = engine::WithoutInputName(whole, source);
        if (reason.find(line) == std::string::npos) text.append("\n").append(line);
    }
    return text;
}

void ConvertRow(PageRun& run, const Batch& batch, int row, const std::string& destinationFolder,
                engine::RunOutputs& outputs, RunLog& log) {
    const std::string& source = batch.sources[row];
    engine::ConvertPageChoices choices;
    choices.toDestinationFolder = batch.outputPlace == OutputPlace::DestinationFolder;
    choices.destinationFolder = destinationFolder;
    choices.existingFilePolicy = batch.existingFilePolicy;
    choices.askSaveAs = run.Prompter().PromptFor(source);
    choices.status = [&run, row](const std::string& text) { run.ReportStatus(row, text); };
    choices.sendOptions = [&batch](int handle) {
        engine::ApplyEncoderOptions(*batch.encoder, handle, batch.settings, engine::CustomSize::Send);
    };
    const engine::ConvertPolicy policy = engine::ConvertPagePolicy(batch.settings, choices);
    engine::ConversionServices services;
    services.encoder = batch.encoder;
    services.runOutputs = &outputs;
    // What the interpreter says about the file goes with its row, not to a
    // standard error nobody reads: a failed row shows its reason as the Status
    // cell's tooltip, followed by the interpreter's other lines.
    std::vector<std::string> said;
    services.interpreterMessages = [&said](std::string_view text) { AddMessageLines(said, text); };
    const engine::ConvertResult result = engine::ConvertFile(source, policy, services, log.Lines());
    // The file's records reach the log now, so a batch cut short keeps them.
    log.WriteOut();
    if (!result.Succeeded()) run.ReportFailure(row, FailureText(source, result.reason, said));
}

// The job, on the run's thread.
void ConvertBatch(PageRun& run, const Batch& batch) {
    RunLog& log = *run.Log();
    log.Lines().AppendLog(engine::DesktopLogLine(engine::kTimeTag, engine::FormatLogTime(engine::NowLocal())));
    std::string destinationFolder;
    if (batch.outputPlace == OutputPlace::DestinationFolder) {
        // An empty destination is the user's home folder.
        destinationFolder =
            batch.destinationText.empty() ? platform::HomeFolder() : platform::WithTrailingSlash(batch.destinationText);
        platform::CreateDirectoryPath(destinationFolder);
    }
    engine::RunOutputs outputs;
    const int count = static_cast<int>(batch.sources.size());
    for (int row = 0; row < count && batch.encoder; ++row) {
        if (run.StopRequested()) break;
        run.ReportRow(row);
        if (batch.passOver[row]) continue;
        run.ReportFileStarted(row);
        run.ReportStatus(row, "1");
        ConvertRow(run, batch, row, destinationFolder, outputs, log);
    }
    log.WriteOutAtEnd();
    if (!run.StopRequested()) {
        if (batch.outputPlace == OutputPlace::BesideSource && !batch.sources.empty())
            destinationFolder = platform::SplitPath(batch.sources[0]).folder;
        CarryOutAfterConversion(run, batch.afterAction, destinationFolder);
    }
}

}  // namespace

void ConvertPage::ConvertOrStop() {
    if (batchRunning_) {
        run_.RequestStop();
        return;
    }
    const int count = fileList_->topLevelItemCount();
    if (count < 1) return;
    batchRunning_ = true;
    EnableConvertControls(false);
    SetRunButtonLook(convertButton_, true, "Convert");

    int processed = 0;
    for (int row = 0; row < count; ++row) processed += fileList_->Processed(row);
    const bool continuing = processed > 0 && processed < count &&
                            platform::ShowMessage(ProductCaption, kContinueQuestion, platform::MessageIcon::Information,
                                                  platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
    if (!continuing) {
        for (int row = 0; row < count; ++row) {
            fileList_->topLevelItem(row)->setText(2, "-");
            fileList_->topLevelItem(row)->setToolTip(2, QString());
            fileList_->SetProcessed(row, false);
        }
    }

    auto batch = std::make_shared<Batch>();
    for (int row = 0; row < count; ++row) {
        batch->sources.push_back(fileList_->SourcePath(row));
        batch->passOver.push_back(continuing && fileList_->Processed(row));
    }
    batch->outputPlace = ChosenOutputPlace();
    batch->destinationText = destinationEdit_->text().toStdString();
    batch->existingFilePolicy = engine::ExistingFilePolicyFromValue(settings_->existingFilePolicy);
    batch->afterAction = settings_->afterAction;
    batch->settings = ChosenSettings();
    batch->encoder = encoder_ ? &encoder_->Api() : nullptr;
    run_.SetLog(std::make_shared<RunLog>(DesktopLog::Conversion, logEnabled_, logFolder_, edition_));
    run_.Prompter().SetDialog(saveAsDialog_);
    // No thread: nothing would ever end the batch.
    if (!run_.Start([batch](PageRun& run) { ConvertBatch(run, *batch); }, startWorker_)) ReturnToIdle();
}

void ConvertPage::ConnectRun() {
    connect(&run_, &PageRun::rowReached, this, &ConvertPage::SelectListItem, Qt::QueuedConnection);
    connect(&run_, &PageRun::fileStarted, this, [this](int row) {
        fileList_->SetProcessed(row, true);
        fileList_->topLevelItem(row)->setToolTip(2, QString());
    }, Qt::QueuedConnection);
    connect(&run_, &PageRun::fileFailed, this,
            [this](int row, const QString& reason) { fileList_->topLevelItem(row)->setToolTip(2, reason); },
            Qt::QueuedConnection);
    // "Exit Program": the window ends as on closing, once the batch is over.
    connect(&run_, &PageRun::programEndRequested, this, &Page::closeRequested, Qt::QueuedConnection);
    connect(&run_, &PageRun::status, this,
            [this](int row, const QString& text) { fileList_->topLevelItem(row)->setText(2, text); },
            Qt::QueuedConnection);
    connect(&run_, &PageRun::finished, this, &ConvertPage::ReturnToIdle);
    connect(&run_, &PageRun::recordsWanted, this, [this] {
        KeepRecords();
        SaveSettings(*settings_);
    });
    connect(&run_, &PageRun::notice, this, [](const QString& text) {
        platform::ShowMessage(ProductCaption, text.toStdString(), platform::MessageIcon::Exclamation);
    }, Qt::QueuedConnection);
}

// The last step of a batch.
void ConvertPage::ReturnToIdle() {
    batchRunning_ = false;
    SetRunButtonLook(convertButton_, false, "Convert");
    EnableConvertControls(true);
}

void ConvertPage::EnableConvertControls(bool enable) {
    for (QWidget* control : std::initializer_list<QWidget*>{addButton_, addFolderButton_, removeButton_, upButton_, downButton_, xDpiCombo_, yDpiCombo_, sourceFolderRadio_, destinationFolderRadio_, colorsCombo_, multiPageCheck_, jpegQualitySlider_, compressionRadios_[0], compressionRadios_[1]})
        control->setEnabled(enable);
    if (ImageEdition()) typeCombo_->setEnabled(enable);
    const bool destination = ChosenOutputPlace() == OutputPlace::DestinationFolder;
    browseDestinationButton_->setEnabled(enable && destination);
    openDestinationButton_->setEnabled(enable && destination);
    EnableCompressionRadios(enable ? colorsCombo_->currentIndex() : -1);
    tiffQualitySlider_->setEnabled(enable && TiffQualityEnabled());
    if (enable) tiffQualityLabel_->setEnabled(TiffQualityEnabled());
    emit busyChanged(batchRunning_);
}

}  // namespace desktop
