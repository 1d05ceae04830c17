// The monitor page's run: Start and Stop, the worker thread, and the glue
// between the worker's passes and the page.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>
#include <QWidget>
#include <chrono>

#include "main_window.h"
#include "monitor_page.h"
#include "engine/encoder_binding.h"
#include "platform/ini.h"
#include "save_as.h"
#include "settings.h"

namespace desktop {

namespace {
const std::vector<engine::FileEntry> kNoFiles;
}  // namespace

void MonitorPage::StartOrStop() {
    ControlsToMembers();
    if (monitorRunning.load() != 0) {
        startButton->setEnabled(false);
        stopRequested.store(1);
        return;
    }
    // Without the encoder nothing may convert (the program is closing after a
    // failed binding), not even an "Auto run at next" start.
    if (!encoder.IsBound() || ValidateMonitorFolders() == 0) {
        if (mainWindow) mainWindow->SetBusyFromWorker(0);
        return;
    }
    JoinWorker();
    monitorRunning.store(1);
    EnableMonitorControls(0);
    intervalSeconds = platform::LeadingInt(secondsEdit->text().toStdString());
    existingFilePolicy = settings_->existingFilePolicy;
    afterAction = settings_->afterAction;
    worker_ = std::make_unique<engine::MonitorWorker>(MakeWorker());
    // No worker: nothing would ever end the run, so the page is idle again.
    if (!StartWorker(services_.startWorker, [this] { RunMonitorWorker(); }, thread_)) EnableMonitorControls(1);
}

void MonitorPage::EnableMonitorControls(int enable) {
    const bool on = enable != 0;
    for (const char* id : {"1056", "1058", "1052", "1053", "1065", "1048", "1049"})
        findChild<QWidget*>(id)->setEnabled(on);
    if (intervalMode == 1) secondsEdit->setEnabled(on);
    if (ImageEdition()) typeCombo->setEnabled(on);
    findChild<QWidget*>("1050")->setEnabled(on);
    if (!on) {
        startButton->setIcon(QIcon(":/skin/icon149.png"));
        startButton->setText("Stop");
    } else {
        if (stopRequested.load() == 1) SetMonitorStatus("");
        startButton->setIcon(QIcon(":/skin/icon150.png"));
        startButton->setText("Start");
        monitorRunning.store(0);
        stopRequested.store(0);
        startButton->setEnabled(true);
    }
    FlushMonitorLog();
    if (mainWindow) mainWindow->SetBusyFromWorker(monitorRunning.load());
}

engine::MonitorWorker MonitorPage::MakeWorker() {
    engine::MonitorRunSettings run;
    run.inputFolder = monitorInputFolder;
    run.outputFolder = monitorOutputFolder;
    run.intervalMode = intervalMode == 1;
    run.includeSubfolders = includeSubfolders == 1;
    run.intervalSeconds = intervalSeconds;
    run.quietSeconds = services_.quietSeconds;
    engine::MonitorHooks hooks;
    hooks.convert = [this](const std::string& path, engine::RunOutputs& passOutputs) {
        return ConvertFile(path, passOutputs);
    };
    hooks.status = [this](const std::string& text) { ShowStatus(text); };
    hooks.flushLog = [this] {
        FlushMonitorLog();
    };
    hooks.afterConversion = [this](const std::string& folder) {
        if (services_.afterConversion) services_.afterConversion(afterAction, folder);
    };
    return engine::MonitorWorker(std::move(run), std::move(hooks), stopRequested, LogBuffer);
}

engine::ConvertResult MonitorPage::ConvertFile(const std::string& path, engine::RunOutputs& passOutputs) {
    engine::MonitorOptions monitor;
    monitor.monitorInputFolder = Worker().Settings().inputFolder;
    monitor.monitorOutputFolder = monitorOutputFolder;
    monitor.keepFolderStructure = keepFolderStructure == 1;
    monitor.deleteSource = deleteSource == 1;
    monitor.intervalMode = intervalMode == 1;
    monitor.existingFilePolicy = engine::ExistingFilePolicyFromValue(existingFilePolicy);
    monitor.askSaveAs = SaveAsPromptFor(this, services_.saveAsDialog, path);
    monitor.sendOptions = [this](int handle) {
        engine::ApplyEncoderOptions(encoder, handle, settings, engine::CustomSize::Ignore);
    };
    const engine::ConvertPolicy policy = engine::MonitorPolicy(settings, std::move(monitor));
    const engine::ConversionServices services{services_.interpreter, &encoder, services_.tempFolder, &passOutputs};
    return engine::ConvertFile(path, policy, services, LogBuffer);
}

void MonitorPage::RunMonitorWorker() {
    MonitorRun();
    OnWindowThread([this] { EnableMonitorControls(1); });
}

engine::MonitorWorker& MonitorPage::Worker() {
    if (!worker_) worker_ = std::make_unique<engine::MonitorWorker>(MakeWorker());
    return *worker_;
}

void MonitorPage::MonitorRun() { Worker().Run(); }
void MonitorPage::MonitorPass() { Worker().Pass(); }
void MonitorPage::ScanFolder(std::string& folder) { Worker().ScanFolder(folder); }
void MonitorPage::ScanFolderTree(std::string& folder) { Worker().ScanFolderTree(folder); }

const std::vector<engine::FileEntry>& MonitorPage::Files() const { return worker_ ? worker_->Files() : kNoFiles; }

// The window's thread never blocks on a worker that waits for it: while the
// worker finishes its file, the window's thread keeps carrying out its calls.
void MonitorPage::JoinWorker() {
    if (!thread_.joinable()) return;
    if (monitorRunning.load() != 0) stopRequested.store(1);
    while (monitorRunning.load() != 0) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    thread_.join();
}

}  // namespace desktop
