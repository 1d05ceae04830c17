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
#include "convert_page.h"
#include "desktop_log.h"
#include "engine/conversion/after_action.h"
#include "engine/conversion/convert.h"
#include "engine/conversion/encoder_binding.h"
#include "engine/conversion/interpreter_process.h"
#include "platform/message.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "product.h"
#include "progress_list.h"

namespace desktop {

namespace {
constexpr const char* kContinueQuestion = "Some files has been processed,\r\nYes = Continue convert, No = New convert";

void SetConvertLook(QAbstractButton* button, int icon, const char* caption) {
    const QPixmap pixmap(QString(":/skin/icon%1.png").arg(icon));
    if (!pixmap.isNull()) button->setIcon(QIcon(pixmap));
    button->setText(caption);
}

// Everything a batch needs, taken when it starts; the job reads nothing else of the page.
struct Batch {
    std::vector<std::string> sources;
    std::vector<bool> passOver;  // rows converted before, left out when the user continues
    int outputMode = 0;
    std::string destinationText;
    int existingFilePolicy = 2;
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
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (!line.empty() && lines.size() < kMaxLines) lines.emplace_back(line);
        start = end + 1;
    }
}

// The reason, then what else the interpreter said. The row names the file,
// so a line's leading name is left out, and a line the reason holds already
// (the interpreter's last) is not said twice.
std::string FailureText(const std::string& source, const std::string& reason, const std::vector<std::string>& said) {
    const std::string named = engine::EscapeLogText(source) + ": ";
    std::string text = reason;
    for (std::string line : said) {
        if (line.starts_with(named) && line.size() > named.size()) line.erase(0, named.size());
        if (reason.find(line) == std::string::npos) text += "\n" + line;
    }
    return text;
}

void ConvertRow(PageRun& run, const Batch& batch, int row, const std::string& destinationFolder,
                engine::RunOutputs& outputs, RunLog& log) {
    const std::string& source = batch.sources[row];
    engine::ConvertPageChoices choices;
    choices.toDestinationFolder = batch.outputMode == 1;
    choices.destinationFolder = destinationFolder;
    choices.existingFilePolicy = engine::ExistingFilePolicyFromValue(batch.existingFilePolicy);
    choices.askSaveAs = run.Prompter().PromptFor(source);
    choices.status = [&run, row](const std::string& text) { run.ReportStatus(row, text); };
    choices.sendOptions = [&batch](int handle) {
        engine::ApplyEncoderOptions(*batch.encoder, handle, batch.settings, engine::CustomSize::Send);
    };
    const engine::ConvertPolicy policy = engine::ConvertPagePolicy(batch.settings, choices);
    engine::ConversionServices services;
    services.interpreter = [](int argc, char** argv, int*, int*, const engine::InterpreterMessageSink& messages) {
        int pageCount = 0, fileNumber = 0;
        return engine::RunInterpreterProcess(argc, argv, &pageCount, &fileNumber, messages);
    };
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
    if (batch.outputMode == 1) {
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
        if (batch.outputMode == 0 && !batch.sources.empty())
            destinationFolder = platform::SplitPath(batch.sources[0]).folder;
        CarryOutAfterConversion(run, batch.afterAction, destinationFolder);
    }
}

}  // namespace

void ConvertPage::ConvertOrStop() {
    if (batchRunning) {
        run_.RequestStop();
        return;
    }
    const int count = fileList->topLevelItemCount();
    if (count < 1) return;
    CaptureConversionSettings();
    batchRunning = true;
    EnableConvertControls(false);
    SetConvertLook(convertButton, 149, "Stop");

    int processed = 0;
    for (const engine::FileEntry& entry : files) processed += entry.processedFlag == 1;
    const bool continuing = processed > 0 && processed < count &&
                            platform::ShowMessage(ProductCaption, kContinueQuestion, platform::MessageIcon::Information,
                                                  platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
    if (!continuing) {
        for (int row = 0; row < count; ++row) {
            fileList->topLevelItem(row)->setText(2, "-");
            fileList->topLevelItem(row)->setToolTip(2, QString());
            files[row].processedFlag = 0;
        }
    }

    auto batch = std::make_shared<Batch>();
    for (const engine::FileEntry& entry : files) {
        batch->sources.push_back(entry.sourcePath);
        batch->passOver.push_back(continuing && entry.processedFlag == 1);
    }
    batch->outputMode = OutputMode();
    batch->destinationText = destinationEdit->text().toStdString();
    batch->existingFilePolicy = settings_->existingFilePolicy;
    batch->afterAction = settings_->afterAction;
    batch->settings = settings;
    batch->encoder = encoder ? &encoder->Api() : nullptr;
    run_.SetLog(std::make_shared<RunLog>(DesktopLog::Conversion, logEnabled == 1, logFolder, edition));
    run_.Prompter().SetDialog(saveAsDialog);
    // No thread: nothing would ever end the batch.
    if (!run_.Start([batch](PageRun& run) { ConvertBatch(run, *batch); }, startWorker)) ReturnToIdle();
}

void ConvertPage::ConnectRun() {
    connect(&run_, &PageRun::rowReached, this, &ConvertPage::SelectListItem, Qt::QueuedConnection);
    connect(&run_, &PageRun::fileStarted, this, [this](int row) {
        files[row].processedFlag = 1;
        fileList->topLevelItem(row)->setToolTip(2, QString());
    }, Qt::QueuedConnection);
    connect(&run_, &PageRun::fileFailed, this,
            [this](int row, const QString& reason) { fileList->topLevelItem(row)->setToolTip(2, reason); },
            Qt::QueuedConnection);
    // "Exit Program": the window ends as on closing, once the batch is over.
    connect(&run_, &PageRun::programEndRequested, this, &Page::closeRequested, Qt::QueuedConnection);
    connect(&run_, &PageRun::status, this,
            [this](int row, const QString& text) { fileList->topLevelItem(row)->setText(2, text); },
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
    batchRunning = false;
    SetConvertLook(convertButton, 150, "Convert");
    EnableConvertControls(true);
}

void ConvertPage::EnableConvertControls(bool enable) {
    for (QWidget* control : std::initializer_list<QWidget*>{addButton, addFolderButton, removeButton, upButton, downButton, xDpiCombo, yDpiCombo, sourceFolderRadio, destinationFolderRadio, colorsCombo, multiPageCheck, jpegQualitySlider, compressionRadios[0], compressionRadios[1]})
        control->setEnabled(enable);
    if (ImageEdition()) typeCombo->setEnabled(enable);
    browseDestinationButton->setEnabled(enable && OutputMode() == 1);
    openDestinationButton->setEnabled(enable && OutputMode() == 1);
    EnableCompressionRadios(enable ? colorsCombo->currentIndex() : -1);
    tiffQualitySlider->setEnabled(enable && TiffQualityEnabled());
    if (enable) tiffQualityLabel->setEnabled(TiffQualityEnabled());
    emit busyChanged(batchRunning);
}

}  // namespace desktop
