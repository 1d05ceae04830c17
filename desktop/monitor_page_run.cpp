// The monitor page's run: Start and Stop, and the job that runs the folder
// monitor on the page's run with a copy of the page's choices.
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "engine/conversion/encoder_binding.h"
#include "after_conversion.h"
#include "controls.h"
#include "desktop_log.h"
#include "monitor_page.h"
#include "platform/text.h"

namespace desktop {

namespace {

// Everything a monitoring run needs, taken when it starts; the job reads nothing else of the page.
struct Monitoring {
    engine::MonitorRunSettings run;
    engine::MonitorOptions options;  // without the prompt and the options sender, made per file
    engine::ConversionSettings settings;
    engine::EncoderApi encoder;
    engine::InterpreterEntry interpreter;
    std::string tempFolder;
    int afterAction = 0;
    AfterActionRunner afterConversion;
};

// The job, on the run's thread.
void Monitor(PageRun& run, const Monitoring& m) {
    RunLog& log = *run.Log();
    engine::MonitorHooks hooks;
    engine::MonitorWorker* current = nullptr;
    hooks.convert = [&](const std::string& path, engine::RunOutputs& passOutputs) {
        engine::MonitorOptions options = m.options;
        options.monitorInputFolder = current->Settings().inputFolder;  // with the slash the first scan gave it
        options.askSaveAs = run.Prompter().PromptFor(path);
        options.sendOptions = [&m](int handle) {
            engine::ApplyEncoderOptions(m.encoder, handle, m.settings, engine::CustomSize::Ignore);
        };
        const engine::ConvertPolicy policy = engine::MonitorPolicy(m.settings, std::move(options));
        engine::ConversionServices services{m.interpreter, &m.encoder, m.tempFolder, &passOutputs};
        // A failure's reason (with the interpreter's last line) reaches the
        // State line and the log; nothing goes to a standard error nobody reads.
        services.interpreterMessages = [](std::string_view) {};
        return engine::ConvertFile(path, policy, services, log.Lines());
    };
    hooks.status = [&run](const std::string& text) { run.ReportStatus(-1, text); };
    hooks.flushLog = [&log] { log.WriteOut(); };
    hooks.afterConversion = [&m, &run](const std::string& folder) {
        CarryOutAfterConversion(run, m.afterAction, folder, m.afterConversion);
    };
    engine::MonitorWorker worker(m.run, std::move(hooks), run.StopFlag(), log.Lines());
    current = &worker;
    worker.Run();
    log.WriteOutAtEnd();
}

}  // namespace

void MonitorPage::StartOrStop() {
    if (monitorRunning_) {
        startButton_->setEnabled(false);
        run_.RequestStop();
        return;
    }
    // Without the encoder nothing may convert (the program is closing after a
    // failed binding), not even an "Auto run at next" start.
    if (!encoder_.IsBound() || !ValidateMonitorFolders()) {
        emit busyChanged(false);
        return;
    }
    monitorRunning_ = true;
    EnableMonitorControls(false);
    // Less than a second (typed 0, or nothing) runs at the default interval, and says so.
    intervalSeconds_ = IntervalSecondsOf(secondsEdit_->text().toStdString());
    if (platform::LeadingInt(secondsEdit_->text().toStdString()) != intervalSeconds_)
        secondsEdit_->setText(QString::number(intervalSeconds_));

    auto m = std::make_shared<Monitoring>();
    m->run.inputFolder = monitorInputFolder_;
    m->run.outputFolder = monitorOutputFolder_;
    m->run.intervalMode = intervalCheck_->isChecked();
    m->run.includeSubfolders = subfolderCheck_->isChecked();
    m->run.intervalSeconds = intervalSeconds_;
    m->run.quietSeconds = services_.quietSeconds;
    m->options.monitorOutputFolder = monitorOutputFolder_;
    m->options.keepFolderStructure = keepCheck_->isChecked();
    m->options.deleteSource = deleteCheck_->isChecked();
    m->options.intervalMode = intervalCheck_->isChecked();
    m->options.existingFilePolicy = engine::ExistingFilePolicyFromValue(settings_->existingFilePolicy);
    m->settings = imageSettings_;
    m->encoder = encoder_;
    m->interpreter = services_.interpreter;
    m->tempFolder = services_.tempFolder;
    m->afterAction = settings_->afterAction;
    m->afterConversion = services_.afterConversion;
    run_.SetLog(std::make_shared<RunLog>(DesktopLog::Monitor, logEnabled_, logFolder_, edition_));
    run_.Prompter().SetDialog(services_.saveAsDialog);
    // No thread: nothing would ever end the run, so the page is idle again.
    if (!run_.Start([m](PageRun& run) { Monitor(run, *m); }, services_.startWorker)) EnableMonitorControls(true);
}

void MonitorPage::ConnectRun() {
    connect(&run_, &PageRun::status, this, [this](int, const QString& text) { ShowStatus(text); },
            Qt::QueuedConnection);
    connect(&run_, &PageRun::finished, this, [this] { EnableMonitorControls(true); });
    connect(&run_, &PageRun::recordsWanted, this, [this] {
        KeepRecords();
        SaveSettings(*settings_);
    });
    // A failed after-conversion action follows the run's summary on the State line.
    connect(&run_, &PageRun::notice, this, [this](const QString& text) {
        const QString shown = statusLine_->toolTip();
        ShowStatus(shown.isEmpty() ? text : shown + ". " + text);
    }, Qt::QueuedConnection);
    // "Exit Program": the window ends as on closing, once the run is over.
    connect(&run_, &PageRun::programEndRequested, this, &Page::closeRequested, Qt::QueuedConnection);
}

void MonitorPage::EnableMonitorControls(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{browseInputButton_, browseOutputButton_, subfolderCheck_,
                                                            deleteCheck_, keepCheck_, winstartCheck_, autorunCheck_})
        control->setEnabled(on);
    if (intervalCheck_->isChecked()) secondsEdit_->setEnabled(on);
    if (ImageEdition()) typeCombo_->setEnabled(on);
    intervalCheck_->setEnabled(on);
    if (!on) {
        SetRunButtonLook(startButton_, true, "Start");
    } else {
        // A stopped run keeps its last failure on the line, and only that.
        if (run_.StopRequested() && !statusLine_->toolTip().startsWith(engine::kLastFailurePrefix)) SetMonitorStatus("");
        SetRunButtonLook(startButton_, false, "Start");
        monitorRunning_ = false;
        startButton_->setEnabled(true);
    }
    emit busyChanged(monitorRunning_);
}

}  // namespace desktop
