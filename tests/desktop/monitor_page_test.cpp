// The monitor page offscreen: its settings, folder checks, the autostart
// entry, a run driven through the Start/Stop button on the fake interpreter
// and encoder, and the "autorun" start of the main window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "find_control.h"
#include "main_window.h"
#include "session_end.h"
#include "monitor_page.h"
#include "desktop_log.h"
#include "engine/conversion/log.h"
#include "engine/files/naming.h"
#include "fakes.h"
#include "platform/files.h"
#include "engine/conversion/after_action.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "message_recorder.h"
#include "command_fakes.h"
#include "platform/signal_cleanup.h"
#include <csignal>
#include <unistd.h>
#include "settings.h"

using namespace desktop;

namespace {

using desktoptest::Ctl;

// A Settings.ini of the test's own folder.
std::string settingsPath;

void Write(const std::string& key, const std::string& value) {
    QVERIFY(platform::WriteIniString(settingsPath, "Settings", key, value));
}
std::string Read(const std::string& key) { return platform::ReadIniString(settingsPath, "Settings", key, "<none>"); }

}  // namespace

class MonitorPageTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::optional<testsupport::MessageRecorder> messages_;
    std::vector<std::string> actions_;
    fakes::FakeInterpreter interpreter_;
    // While closed, a conversion waits in the interpreter until the test opens it.
    std::mutex gateLock_;
    std::condition_variable gateOpened_;
    bool gateOpen_ = true;

    void SetGate(bool open) {
        std::lock_guard<std::mutex> hold(gateLock_);
        gateOpen_ = open;
        gateOpened_.notify_all();
    }

    std::string Path(const std::string& relative) const { return dir_.filePath(QString::fromStdString(relative)).toStdString(); }

    // The page converts on the fake interpreter and encoder.
    void Fake(MonitorPage& page) {
        MonitorPage::Services& s = page.ServicesForRun();
        s.bindEncoder = [](engine::EncoderApi& api) {
            api = fakes::FakeEncoderApi();
            return true;
        };
        s.interpreter = [this](const engine::InterpreterRequest& request) {
            {
                std::unique_lock<std::mutex> hold(gateLock_);
                gateOpened_.wait(hold, [this] { return gateOpen_; });
            }
            return interpreter_.Entry()(request);
        };
        s.tempFolder = Path("temp/");
        s.afterConversion = [this](int action, const std::string& folder) {
            // What the log file holds when the action runs ("Exit Program" would end here).
            const std::string log = MonitorLog();
            actions_.push_back(std::to_string(action) + " " + folder + " " +
                               (testsupport::ReadFile(log).find("[Input]: ") != std::string::npos ? "logged" : "unlogged"));
            engine::AfterActionOutcome outcome;  // as the real one answers
            if (action == engine::AfterExitProgram) outcome.next = engine::AfterActionResult::EndProgram;
            return outcome;
        };
        s.programPath = "/opt/pixmora converter/morapix";
    }

    // A page in a host window, on the fakes, with Settings.ini as it stands.
    struct HostedPage {
        QWidget host;
        Settings settings = Settings::Load(settingsPath);
        MonitorPage page{settings};
    };
    std::unique_ptr<HostedPage> OpenPage() {
        auto hosted = std::make_unique<HostedPage>();
        Fake(hosted->page);
        hosted->host.resize(594, 449);
        hosted->page.Create(&hosted->host);
        hosted->page.setGeometry(hosted->host.rect());
        return hosted;
    }

    // Today's log of the monitor's runs.
    std::string MonitorLog() const {
        return Path("logs/") + desktop::DesktopLogFileName(desktop::DesktopLog::Monitor, engine::NowLocal(), Edition::Image);
    }

    // Settings.ini and the input folder of a single, logged run of one file
    // whose after-conversion action is after.
    void WriteLoggedSingleRun(const std::string& after) {
        Write("log", "1");
        Write("logpath", Path("logs"));
        Write("after", after);
        Write("input", Path("in/"));
        Write("doutput", Path("out"));
        testsupport::WriteFile(Path("in/a.pcl"), "PCL");
    }

    bool WaitUntilIdle(MonitorPage& page, int ms = 5000) {
        return QTest::qWaitFor([&] { return !page.MonitorRunning(); }, ms);
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        settingsPath = Path("Settings.ini");
        QFile::remove(QString::fromStdString(settingsPath));
        QDir(QString::fromStdString(Path("in"))).removeRecursively();
        QDir(QString::fromStdString(Path("out"))).removeRecursively();
        QDir(QString::fromStdString(Path("logs"))).removeRecursively();
        QDir().mkpath(QString::fromStdString(Path("in")));
        QDir().mkpath(QString::fromStdString(Path("out")));
        messages_.emplace();
        actions_.clear();
        SetGate(true);
        interpreter_ = fakes::FakeInterpreter{};
        fakes::ResetEncoder();
    }
    void cleanup() { messages_.reset(); }

    void settingsAreLoadedOnShowAndSavedOnHide() {
        struct Case { const char* key; const char* id; const char* stored; };
        const Case checks[] = {
            {"subdir", "subfolderCheck", "1"}, {"del_success", "deleteSourceCheck", "1"}, {"autorun", "autoRunCheck", "0"},
            {"winstart", "startAtLoginCheck", "1"}, {"runsec", "intervalCheck", "1"}, {"keepsub", "keepSubfoldersCheck", "1"},
        };
        for (const Case& c : checks) Write(c.key, c.stored);
        Write("second", "12");
        Write("input", Path("stored/in/"));   // created with its trailing slash
        Write("doutput", Path("stored/out"));  // only its parent levels are created
        Write("type", "4");
        Write("xdpi", "300");
        Write("sizecustom", "1");

        const auto hosted = OpenPage();
        MonitorPage& page = hosted->page;
        page.ShowPage(true);
        for (const Case& c : checks) QCOMPARE(Ctl<QCheckBox>(page, c.id)->isChecked(), std::string(c.stored) == "1");
        QCOMPARE(Ctl<QLineEdit>(page, "secondsEdit")->text(), QString("12"));
        QVERIFY(Ctl(page, "secondsEdit")->isEnabled());
        QCOMPARE(Ctl<QComboBox>(page, "typeCombo")->currentText(), QString("PNG"));
        QCOMPARE(page.ImageSettings().xDpi, 300);
        QCOMPARE(page.ImageSettings().customSize, 1);
        QVERIFY(platform::IsDirectory(Path("stored/in")));
        QVERIFY(!platform::NameTaken(Path("stored/out")));
        QCOMPARE(Ctl<QLabel>(page, "stateLine")->text(), QString());

        // Unchecking the interval disables the seconds, which are still saved.
        Ctl<QCheckBox>(page, "intervalCheck")->click();
        QVERIFY(!Ctl(page, "secondsEdit")->isEnabled());
        for (const char* id : {"subfolderCheck", "deleteSourceCheck", "keepSubfoldersCheck"}) Ctl<QCheckBox>(page, id)->click();
        Ctl<QLineEdit>(page, "inputEdit")->setText("/typed/in");
        // The type is written at once, before any hide.
        Ctl<QComboBox>(page, "typeCombo")->setCurrentIndex(2);
        emit Ctl<QComboBox>(page, "typeCombo")->activated(2);
        QCOMPARE(Read("type"), std::string("2"));
        QCOMPARE(page.ImageSettings().formatIndex, 2);

        page.ShowPage(false);
        for (const char* key : {"subdir", "del_success", "keepsub", "runsec", "autorun"}) QCOMPARE(Read(key), std::string("0"));
        QCOMPARE(Read("winstart"), std::string("1"));
        QCOMPARE(Read("second"), std::string("12"));
        QCOMPARE(Read("input"), std::string("/typed/in"));
        QCOMPARE(Read("doutput"), Path("stored/out"));

        // Showing again reloads the image settings the convert page kept meanwhile.
        hosted->settings.xDpi = 600;
        page.ShowPage(true);
        QCOMPARE(page.ImageSettings().xDpi, 600);
    }

    void startChecksBothFoldersAndCreatesNone() {
        const auto hosted = OpenPage();
        MonitorPage& page = hosted->page;
        page.ShowPage(true);
        auto* input = Ctl<QLineEdit>(page, "inputEdit");
        auto* output = Ctl<QLineEdit>(page, "outputEdit");
        const std::string noInput = "You must select a folder for monitoring.";
        const std::string noOutput = "You must select a output folder which the image file will be saved to.";
        struct Case { std::string in, out, message; };
        const Case cases[] = {
            {"", Path("out"), noInput},
            {Path("missing/"), Path("out"), noInput},
            {Path("Settings.ini"), Path("out"), noInput},  // a file is no folder
            {Path("in"), "", noOutput},
            {Path("in"), Path("missing-out/"), noOutput},
        };
        for (const Case& c : cases) {
            messages_->shown.clear();
            input->setText(QString::fromStdString(c.in));
            output->setText(QString::fromStdString(c.out));
            QVERIFY(!page.ValidateMonitorFolders());
            QCOMPARE(messages_->Texts(), std::vector<std::string>{c.message});
        }
        QVERIFY(!platform::NameTaken(Path("missing")));
        QVERIFY(!platform::NameTaken(Path("missing-out")));

        // Typed without a trailing slash: kept exactly as typed.
        input->setText(QString::fromStdString(Path("in")));
        output->setText(QString::fromStdString(Path("out")));
        QVERIFY(page.ValidateMonitorFolders());
        QCOMPARE(page.MonitorOutputFolder(), Path("out"));

        // The folder dialog opens at the folder in the field; Cancel changes nothing.
        QString openedAt;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            openedAt = d->directory().absolutePath();
            d->reject();
        });
        Ctl<QPushButton>(page, "browseInputButton")->click();
        QCOMPARE(openedAt.toStdString(), Path("in"));
        QCOMPARE(input->text().toStdString(), Path("in"));

        // Browse opens at the folder in its field (nowhere in particular
        // when the field names none) and appends the slash; Cancel changes nothing.
        std::string chosen = Path("in");
        std::vector<std::string> starts;
        page.ServicesForRun().chooseFolder = [&](QWidget*, const QString&, const std::string& start) {
            starts.push_back(start);
            return chosen;
        };
        Ctl<QPushButton>(page, "browseOutputButton")->click();
        QCOMPARE(output->text().toStdString(), Path("in/"));
        chosen.clear();
        input->setText(QString::fromStdString(Path("missing")));
        Ctl<QPushButton>(page, "browseInputButton")->click();
        QCOMPARE(input->text().toStdString(), Path("missing"));
        input->setText(QString::fromStdString(Path("in")));
        Ctl<QPushButton>(page, "browseInputButton")->click();
        QCOMPARE(input->text().toStdString(), Path("in"));
        QCOMPARE(starts, (std::vector<std::string>{Path("out"), "", Path("in")}));
    }

    void startWithWindowsWritesAndRemovesTheAutostartEntry() {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Path("config")));
        const std::string entry = Path("config/autostart/pixmora-converter.desktop");
        const auto hosted = OpenPage();
        MonitorPage& page = hosted->page;
        page.ShowPage(true);
        Ctl<QCheckBox>(page, "startAtLoginCheck")->click();
        QVERIFY(testsupport::ReadFile(entry).find("\nExec=\"/opt/pixmora converter/morapix\"\n") != std::string::npos);
        QVERIFY(testsupport::ReadFile(entry).find("\nName=Pixmora Converter\n") != std::string::npos);
        Ctl<QCheckBox>(page, "startAtLoginCheck")->click();
        QVERIFY(!platform::NameTaken(entry));
        Ctl<QCheckBox>(page, "startAtLoginCheck")->click();
        Ctl<QCheckBox>(page, "startAtLoginCheck")->click();  // removing it twice is no error
        QVERIFY(!platform::NameTaken(entry));
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Interval mode through the button: the status line follows the file, Stop
    // disables the button until the file is done, the records reach the log.
    void aRunConvertsMovesAndStopsThroughTheButton() {
        Write("log", "1");
        Write("logpath", Path("logs"));
        Write("input", Path("in/"));
        Write("doutput", Path("out/"));
        Write("runsec", "1");
        Write("second", "1");
        Write("type", "4");
        testsupport::WriteFile(Path("in/a.pcl"), "PCL");
        const auto hosted = OpenPage();
        MonitorPage& page = hosted->page;
        ApplyApplicationLook();
        hosted->host.show();
        page.ShowPage(true);
        SetGate(false);  // the file stays in hand until the test has seen it and pressed Stop
        const std::shared_ptr<void> reopen(nullptr, [this](void*) { SetGate(true); });  // before the page goes
        auto* button = Ctl<QToolButton>(page, "startButton");
        page.ServicesForRun().quietSeconds = 0;
        button->click();
        QVERIFY(page.MonitorRunning());
        QCOMPARE(button->text(), QString("Stop"));
        for (const char* id : {"browseInputButton", "browseOutputButton", "subfolderCheck", "deleteSourceCheck", "keepSubfoldersCheck", "startAtLoginCheck", "autoRunCheck", "intervalCheck", "secondsEdit", "typeCombo"}) QVERIFY(!Ctl(page, id)->isEnabled());
        for (const char* id : {"inputEdit", "outputEdit", "openInputButton", "openOutputButton"}) QVERIFY(Ctl(page, id)->isEnabled());
        const QString current = QString::fromStdString("Current: " + Path("in/") + "a.pcl");
        QVERIFY(QTest::qWaitFor([&] { return Ctl<QLabel>(page, "stateLine")->text() == current; }, 3000));
        QDir().mkpath(PIXMORA_ARTIFACT_DIR);
        QVERIFY(hosted->host.grab().save(QString(PIXMORA_ARTIFACT_DIR) + "/monitor_running.png"));

        button->click();  // Stop: the file in hand is finished first
        QVERIFY(!button->isEnabled());
        QTest::qWait(100);
        QVERIFY(page.MonitorRunning());  // still converting the file in hand
        SetGate(true);
        QVERIFY(WaitUntilIdle(page));
        QCOMPARE(button->text(), QString("Start"));
        QVERIFY(button->isEnabled());
        QCOMPARE(Ctl<QLabel>(page, "stateLine")->text(), QString());
        QVERIFY(Ctl(page, "secondsEdit")->isEnabled());
        QVERIFY(platform::IsRegularFile(Path("in/_converted/a.pcl")));
        QVERIFY(platform::IsRegularFile(Path("out/a_0001.png")));
        QVERIFY(actions_.empty());  // interval mode runs no action
        const std::string log = testsupport::ReadFile(MonitorLog());
        QVERIFY(log.find("[Input]: " + Path("in/") + "a.pcl\r\r\n") != std::string::npos);
        QVERIFY(log.find("[State]: Succeed\r\r\n") != std::string::npos);
    }

    // Three digits are typed at most, but an interval stored by hand with more
    // is shown and saved as it stands, not cut to three.
    void secondsTakeThreeTypedDigitsAndKeepALongerStoredValue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typed up to three") << "1" << "2a345" << "123";
        QTest::newRow("longer stored value kept") << "3600" << "5" << "3600";
    }
    void secondsTakeThreeTypedDigitsAndKeepALongerStoredValue() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Write("second", stored.toStdString());
        Write("runsec", "1");
        const auto hosted = OpenPage();
        MonitorPage& page = hosted->page;
        hosted->host.show();
        page.ShowPage(true);
        auto* seconds = Ctl<QLineEdit>(page, "secondsEdit");
        QCOMPARE(seconds->text(), stored);
        seconds->end(false);
        QTest::keyClicks(seconds, typed);
        QCOMPARE(seconds->text(), shown);
        page.ShowPage(false);
        QCOMPARE(QString::fromStdString(Read("second")), shown);
    }

    // An interval below one second, stored by hand or typed, is the default of
    // five seconds, and the seconds box says so: passes back to back would
    // keep a processor busy.
    void anIntervalBelowOneSecondIsTheDefault() {
        Write("input", Path("in/"));
        Write("doutput", Path("out/"));
        Write("runsec", "1");
        for (const char* stored : {"-3", "0", "", "x"}) {
            Write("second", stored);
            const auto hosted = OpenPage();
            MonitorPage& page = hosted->page;
            page.ShowPage(true);
            QVERIFY2(Ctl<QLineEdit>(page, "secondsEdit")->text() == "5", stored);
            page.ShowPage(false);
            QCOMPARE(Read("second"), std::string("5"));
        }

        const auto hosted = OpenPage();
        MonitorPage& page = hosted->page;
        page.ShowPage(true);
        auto* seconds = Ctl<QLineEdit>(page, "secondsEdit");
        seconds->setText("0");
        auto* button = Ctl<QToolButton>(page, "startButton");
        button->click();
        QCOMPARE(page.IntervalSeconds(), 5);
        QCOMPARE(seconds->text(), QString("5"));
        button->click();
        QVERIFY(WaitUntilIdle(page));
    }

    // A worker thread that cannot be started leaves the page idle, not stuck in
    // "Stop" with the main window busy for ever.
    void workerStartFailureLeavesThePageIdle() {
        Write("input", Path("in/"));
        Write("doutput", Path("out/"));
        testsupport::WriteFile(Path("in/a.pcl"), "PCL");
        MainWindow dlg(settingsPath);
        Fake(dlg.monitorPage());
        dlg.monitorPage().ServicesForRun().startWorker = [](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        };
        dlg.Create();
        QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, Ctl(dlg, "monitorTab")->geometry().center());
        QCOMPARE(dlg.currentPage(), PageId::Monitor);
        auto* button = Ctl<QToolButton>(dlg.monitorPage(), "startButton");
        button->click();
        QVERIFY(!dlg.monitorPage().MonitorRunning());
        QCOMPARE(button->text(), QString("Start"));
        QVERIFY(button->isEnabled());
        for (const char* id : {"browseInputButton", "browseOutputButton", "subfolderCheck", "deleteSourceCheck", "keepSubfoldersCheck", "startAtLoginCheck", "autoRunCheck", "intervalCheck", "typeCombo"})
            QVERIFY(Ctl(dlg.monitorPage(), id)->isEnabled());
        QVERIFY(!dlg.Busy());
        QVERIFY(platform::IsRegularFile(Path("in/a.pcl")));
    }

    // A single run writes its records before the action runs, which may end the program.
    void aSingleRunLogsBeforeItsAction() {
        WriteLoggedSingleRun("5");
        const auto hosted = OpenPage();
        MonitorPage& page = hosted->page;
        page.ShowPage(true);
        QSignalSpy closing(&page, &Page::closeRequested);
        Ctl<QToolButton>(page, "startButton")->click();
        QVERIFY(WaitUntilIdle(page));
        QCOMPARE(actions_, std::vector<std::string>{"5 " + Path("out") + " logged"});
        QVERIFY(platform::IsRegularFile(Path("in/a.pcl")));  // a single run leaves the source
        // "Exit Program" asks the window to end (which saves the settings) after the run.
        QTRY_COMPARE(closing.count(), 1);
        QCOMPARE(Ctl<QLabel>(page, "stateLine")->text(), QString("Converted: 1, failed: 0"));  // said, not blank
    }

    // "Ask always" in a single run: the answer names the output, the print
    // file itself is refused and asked again, Cancel gives a numbered name.
    void askAlwaysNamesTheOutputAndNeverTheSource() {
        using Answer = std::optional<std::string>;
        struct Case {
            const char* what;
            std::vector<Answer> answers;
            std::string written;
        };
        const Case cases[] = {
            {"a typed new name", {Path("out/new.png")}, "out/new.png"},
            {"an existing name, replaced", {Path("out/other.png")}, "out/other.png"},
            {"the source, then a new name", {Path("in/a.pcl"), Path("out/new.png")}, "out/new.png"},
            {"Cancel", {std::nullopt}, "out/a_0001001.png"},
        };
        for (const Case& c : cases) {
            init();
            Write("exists", "0");
            Write("input", Path("in/"));
            Write("doutput", Path("out/"));
            Write("type", "4");
            testsupport::WriteFile(Path("in/a.pcl"), "PCL");
            testsupport::WriteFile(Path("out/a_0001.png"), "old");
            testsupport::WriteFile(Path("out/other.png"), "old");
            const auto hosted = OpenPage();
            MonitorPage& page = hosted->page;
            size_t asked = 0;
            std::vector<std::string> candidates;
            page.ServicesForRun().saveAsDialog = [&](const std::string& candidate, const std::string&) -> Answer {
                candidates.push_back(candidate);
                return asked < c.answers.size() ? c.answers[asked++] : Answer();
            };
            page.ShowPage(true);
            Ctl<QToolButton>(page, "startButton")->click();
            QVERIFY2(WaitUntilIdle(page), c.what);
            QCOMPARE(candidates, std::vector<std::string>(c.answers.size(), Path("out/a_0001.png")));
            QCOMPARE(testsupport::ReadFile(Path("in/a.pcl")), std::string("PCL"));
            QCOMPARE(testsupport::ReadFile(Path("out/a_0001.png")), std::string("old"));
            const std::string written = testsupport::ReadFile(Path(c.written));
            QVERIFY2(!written.empty() && written != "old", c.what);
        }
    }

    // Told to end (SIGTERM, as the session's end does) during an interval run,
    // the program saves the folder typed on the page and keeps every record:
    // those of the files done were on disk already, and the lines of the file
    // in hand are written out before the program ends.
    void aStopSignalDuringAnIntervalRunKeepsSettingsAndRecords() {
        Write("log", "1");
        Write("logpath", Path("logs"));
        Write("doutput", Path("out/"));
        Write("runsec", "1");
        Write("second", "1");
        Write("del_success", "1");
        testsupport::WriteFile(Path("in/a.pcl"), "PCL");
        MainWindow dlg(settingsPath);
        Fake(dlg.monitorPage());
        dlg.monitorPage().ServicesForRun().quietSeconds = 0;
        int ended = 0;
        SessionEnd sessionEnd(dlg, [&](int signal) { ended = signal; });
        const std::shared_ptr<void> goOn(nullptr, [](void*) { platform::CancelStopGrace(); });
        dlg.Create();
        QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, Ctl(dlg, "monitorTab")->geometry().center());
        Ctl<QLineEdit>(dlg.monitorPage(), "inputEdit")->setText(QString::fromStdString(Path("in")));  // typed, never saved yet
        Ctl<QToolButton>(dlg.monitorPage(), "startButton")->click();
        QVERIFY(dlg.monitorPage().MonitorRunning());

        const std::string logFile = MonitorLog();
        const std::string recordOfA = "[Input]: " + Path("in/") + "a.pcl\r\r\n[Output]: " + Path("out/") +
                                      "\r\r\n[State]: Succeed\r\r\n";
        QVERIFY(QTest::qWaitFor([&] { return testsupport::ReadFile(logFile).find(recordOfA) != std::string::npos; }, 5000));
        QVERIFY(!platform::NameTaken(Path("in/a.pcl")));  // deleted: its record was on disk first
        SetGate(false);
        const std::shared_ptr<void> reopen(nullptr, [this](void*) { SetGate(true); });  // before the window goes
        testsupport::WriteFile(Path("in/b.pcl"), "PCL");
        const QString current = QString::fromStdString("Current: " + Path("in/") + "b.pcl");
        QVERIFY(QTest::qWaitFor([&] { return Ctl<QLabel>(dlg, "stateLine")->toolTip() == current; }, 5000));
        QVERIFY(Read("input") != Path("in"));

        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_COMPARE(ended, SIGTERM);
        QCOMPARE(Read("input"), Path("in"));
        QCOMPARE(Read("del_success"), std::string("1"));
        const std::string log = testsupport::ReadFile(logFile);
        QVERIFY2(log.find(recordOfA) != std::string::npos, log.c_str());
        QVERIFY2(log.ends_with("[Input]: " + Path("in/") + "b.pcl\r\r\n"), log.c_str());  // in hand when told to end
    }

    // A single run whose "after" choice the system refuses says so after its
    // summary and in the log, naming the command and its status.
    void aFailedAfterActionIsSaidOnTheStateLineAndLogged() {
        WriteLoggedSingleRun("3");
        const auto hosted = OpenPage();
        MonitorPage& page = hosted->page;
        page.ServicesForRun().afterConversion = engine::RunAfterConversionAction;
        testsupport::FakeCommandPath refusing(true);
        page.ShowPage(true);
        Ctl<QToolButton>(page, "startButton")->click();
        QVERIFY(WaitUntilIdle(page));
        const std::string failure = "Restart failed: systemctl reboot ended with exit status 1";
        QCOMPARE(refusing.Lines(), std::vector<std::string>{"systemctl reboot"});
        QTRY_COMPARE(Ctl<QLabel>(page, "stateLine")->toolTip(), QString::fromStdString("Converted: 1, failed: 0. " + failure));
        const std::string log = testsupport::ReadFile(MonitorLog());
        QVERIFY2(log.find("[State]: Succeed\r\r\n[After]: " + failure + "\r\r\n") != std::string::npos, log.c_str());
    }

    // A State text longer than the line keeps its start and its reason whole;
    // its path is shortened at its end.
    void theStateLineShortensThePathNeverTheReason() {
        const QFontMetrics metrics(QApplication::font());
        const QString path = "/home/user/spool/" + QString(40, 'd') + "/" + QString(40, 'e') + "/job.pcl";
        const QString reason = "The interpreter could not process the file: not a print file";
        const int width = metrics.horizontalAdvance("Converted: 2, failed: 1. Last failure: /home/user/spool: " + reason);
        const struct {
            QString text;
            QString start, end;  // what stays whole
        } cases[] = {
            {"Last failure: " + path + ": " + reason, "Last failure: /home/", "…: " + reason},
            {"Converted: 2, failed: 1. Last failure: " + path + ": " + reason, "Converted: 2, failed: 1. Last failure: /",
             "…: " + reason},
            {"Current: " + path, "Current: /home/", "…"},
            {"Current: /in/a.pcl", "Current: /in/a.pcl", "Current: /in/a.pcl"},  // fits: as it is
            {"Last failure: " + path + ": " + reason + reason + reason, "Last failure: /home/", "…"},  // no room left
        };
        for (const auto& c : cases) {
            const QString shown = FitStateLine(c.text, metrics, width);
            QVERIFY2(shown.startsWith(c.start) && shown.endsWith(c.end), qPrintable(shown));
            QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        }
    }

    void autorunStartsMonitoringFromTheMainWindow() {
        Write("autorun", "1");
        Write("input", Path("in/"));
        Write("doutput", Path("out/"));
        MainWindow dlg(settingsPath);
        Fake(dlg.monitorPage());
        dlg.Create();
        // The page is first shown, and its run starts, once the window is up.
        QVERIFY(QTest::qWaitFor([&] { return dlg.monitorPage().isVisible(); }, 2000));
        QCOMPARE(dlg.currentPage(), PageId::Monitor);
        QVERIFY(WaitUntilIdle(dlg.monitorPage()));
        QVERIFY(!dlg.Busy());
        QCOMPARE(Ctl<QLabel>(dlg, "stateLine")->text(), QString("Current: Please add more supported files to the folder!"));
        QCOMPARE(actions_.size(), size_t(1));
        QVERIFY(messages_->shown.empty());
    }

    void autorunWithoutTheEncoderStartsNothing() {
        Write("autorun", "1");
        Write("input", Path("in/"));
        Write("doutput", Path("out/"));
        testsupport::WriteFile(Path("in/a.pcl"), "PCL");
        MainWindow dlg(settingsPath);
        Fake(dlg.monitorPage());
        dlg.monitorPage().ServicesForRun().bindEncoder = [](engine::EncoderApi&) { return false; };
        dlg.Create();
        // The page is first shown, and its run starts, once the window is up.
        QVERIFY(QTest::qWaitFor([&] { return dlg.monitorPage().isVisible(); }, 2000));
        QVERIFY(!dlg.monitorPage().MonitorRunning());
        QVERIFY(!dlg.Busy());  // the window can close
        QTest::qWait(200);
        QVERIFY(!dlg.isVisible());  // the failed binding closed it
        QVERIFY(interpreter_.calls.empty());
        QVERIFY(actions_.empty());
    }

    void autorunWithAMissingFolderIsRefusedAndLeavesTheWindowIdle() {
        Write("autorun", "1");
        Write("input", Path("in/never"));  // no trailing slash: not created
        MainWindow dlg(settingsPath);
        Fake(dlg.monitorPage());
        dlg.Create();
        // The page is first shown, and its run starts, once the window is up.
        QVERIFY(QTest::qWaitFor([&] { return dlg.monitorPage().isVisible(); }, 2000));
        QVERIFY(!platform::NameTaken(Path("in/never")));
        QCOMPARE(messages_->Texts(), std::vector<std::string>{"You must select a folder for monitoring."});
        QVERIFY(!dlg.Busy());
    }
};

QTEST_MAIN(MonitorPageTest)
#include "monitor_page_test.moc"
