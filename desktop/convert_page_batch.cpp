// The convert page's batch run: the Convert/Stop button, the worker that
// converts the list row by row and the locking of the page's controls while a
// batch runs.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include "main_window.h"
#include "after_conversion.h"
#include "desktop_log.h"
#include "engine/after_action.h"
#include "engine/convert.h"
#include "engine/encoder_binding.h"
#include "engine/interpreter.h"
#include "convert_page.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "product.h"
#include "progress_list.h"
#include "settings.h"

namespace desktop {

namespace {
constexpr const char* kContinueQuestion = "Some files has been processed,\r\nYes = Continue convert, No = New convert";
constexpr int kYes = 6, kNo = 7;

void SetConvertLook(QAbstractButton* button, int icon, const char* caption) {
    const QPixmap pixmap(QString(":/skin/icon%1.png").arg(icon));
    if (!pixmap.isNull()) button->setIcon(QIcon(pixmap));
    button->setText(caption);
}
}  // namespace

void RunConvertWorker(ConvertPage* page) { page->ConvertBatch(); }

void ConvertPage::ConvertOrStop() {
    UpdateData(true);
    if (batchRunning) {
        stopRequested = 1;
        return;
    }
    const int count = fileList->topLevelItemCount();
    continueAnswer = kNo;
    if (count < 1) return;
    CaptureConversionSettings();
    batchRunning = 1;
    EnableConvertControls(false);
    SetConvertLook(convertButton, 149, "Stop");

    int processed = 0;
    for (const engine::FileEntry& entry : files) processed += entry.processedFlag == 1;
    if (processed > 0 && processed < count)
        continueAnswer = platform::ShowMessage(ProductCaption, kContinueQuestion, platform::MessageIcon::Information,
                                               platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes
                             ? kYes
                             : kNo;
    if (continueAnswer == kNo) {
        for (int row = 0; row < count; ++row) {
            fileList->topLevelItem(row)->setText(2, "-");
            files[row].processedFlag = 0;
        }
    }
    destinationText_ = static_cast<QLineEdit*>(Control(1081))->text().toStdString();
    existingFilePolicy = settings_->existingFilePolicy;
    afterAction = settings_->afterAction;

    if (worker_.joinable()) worker_.join();  // the last batch has ended
    // No worker: nothing would ever end the batch.
    if (!StartWorker(startWorker, [this] { RunConvertWorker(this); }, worker_)) ReturnToIdle();
}

// Runs on the window's thread, as the last step of a batch.
void ConvertPage::ReturnToIdle() {
    stopRequested = 0;
    batchRunning = 0;
    SetConvertLook(convertButton, 150, "Convert");
    EnableConvertControls(true);
}

void ConvertPage::SetStatus(int row, const std::string& text) {
    OnWindowThread([&] { fileList->topLevelItem(row)->setText(2, QString::fromStdString(text)); });
}

void ConvertPage::ConvertBatch() {
    const int count = static_cast<int>(files.size());
    LogBuffer.AppendLog(engine::DesktopLogLine(engine::kTimeTag, engine::FormatLogTime(engine::NowLocal())));
    if (outputMode == 1) {
        // An empty destination is the user's home folder.
        destinationFolder =
            destinationText_.empty() ? platform::HomeFolder() : platform::WithTrailingSlash(destinationText_);
        platform::CreateDirectoryPath(destinationFolder);
    }
    engine::RunOutputs runOutputs;
    for (int row = 0; row < count && encoder; ++row) {
        if (stopRequested) break;
        OnWindowThread([&] { SelectListItem(row); });
        currentPercent = 0;
        if (continueAnswer == kYes && files[row].processedFlag == 1) continue;
        SetStatus(row, "1");
        currentPercent = 1;
        files[row].processedFlag = 1;
        ConvertListFile(row, runOutputs);
    }
    FlushDesktopLog(LogBuffer, DesktopLog::Conversion, logEnabled == 1, logFolder, edition);
    if (!stopRequested) {
        if (outputMode == 0 && !files.empty()) destinationFolder = platform::SplitPath(files[0].sourcePath).folder;
        CarryOutAfterConversion(afterAction, destinationFolder);
    }
    OnWindowThread([this] { ReturnToIdle(); });
}

void ConvertPage::ConvertListFile(int row, engine::RunOutputs& run) {
    const std::string source = files[row].sourcePath;
    engine::StatusSink status = [this, row](const std::string& text) {
        const int percent = platform::LeadingInt(text);
        if (percent > 0) currentPercent = percent;
        SetStatus(row, text);
    };
    engine::ConvertPageChoices choices;
    choices.outputMode = outputMode;
    choices.destinationFolder = destinationFolder;
    choices.existingFilePolicy = engine::ExistingFilePolicyFromValue(existingFilePolicy);
    choices.askSaveAs = SaveAsPromptFor(this, saveAsDialog, source);
    choices.status = status;
    choices.sendOptions = [this](int handle) {
        engine::ApplyEncoderOptions(encoder->Api(), handle, settings, engine::CustomSize::Send);
    };
    const engine::ConvertPolicy policy = engine::ConvertPagePolicy(settings, choices);
    engine::ConversionServices services;
    services.interpreter = [this](int argc, char** argv, int*, int*, const engine::InterpreterMessageSink& messages) {
        return engine::RunInterpreterProcess(argc, argv, &pageCount, &fileNumber, messages);
    };
    services.encoder = &encoder->Api();
    services.runOutputs = &run;
    engine::ConvertFile(source, policy, services, LogBuffer);
}

void ConvertPage::EnableConvertControls(bool enable) {
    for (int id : {1073, 1074, 1075, 1076, 1077, 1087, 1088, 1079, 1080, 1115, 1116, 1124, 1117, 1118})
        EnableControl(id, enable);
    if (ImageEdition()) EnableControl(1114, enable);
    EnableControl(1082, enable && outputMode == 1);
    EnableControl(1083, enable && outputMode == 1);
    EnableCompressionRadios(enable ? colorsCombo->currentIndex() : -1);
    EnableControl(1125, enable && TiffQualityEnabled());
    if (enable) EnableControl(1126, TiffQualityEnabled());
    if (mainWindow) mainWindow->SetBusyFromWorker(batchRunning);
}

void ConvertPage::WaitForWorker() {
    if (!worker_.joinable()) return;
    stopRequested = 1;
    // The worker's last steps run on this thread: keep serving them.
    while (batchRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    worker_.join();
}

}  // namespace desktop
