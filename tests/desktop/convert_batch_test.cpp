// The convert page's batch run with real conversions of generated print files:
// Status texts, outputs, a failing file, Stop, the continue question, "Ask
// always" and a worker that cannot start.
#include <QProcess>
#include <regex>
#include <system_error>

#include "command_fakes.h"
#include "convert_page_support.h"
#include "main_window.h"
#include "platform/ini.h"
#include "platform/launch.h"

using namespace desktop;
using namespace convertpage;

class ConvertBatchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Scratch> scratch_;
    std::unique_ptr<MessageRecorder> box_;
    std::unique_ptr<testsupport::RecordingRunner> runner_;
    std::unique_ptr<MainWindow> dlg_;

    ConvertPage& Page() { return dlg_->convertPage(); }
    std::string Path(const std::string& name) { return scratch_->dir.path + name; }

    // A print file of pclgen's, or an empty (unconvertible) one.
    std::string Pcl(const std::string& name, int pages) {
        const std::string path = Path("in/" + name);
        QDir().mkpath(QString::fromStdString(Path("in")));
        if (pages == 0) {
            MakeFile(path, 0);
        } else {
            const QString pclgen = QCoreApplication::applicationDirPath() + "/pclgen";
            if (QProcess::execute(pclgen, {QString::fromStdString(path), "--pages", QString::number(pages)}) != 0)
                qFatal("pclgen failed");
        }
        return path;
    }
    void Open(const QString& extra = {}) {
        // The extra lines come first: the first of two equal keys counts.
        testsupport::WriteFile(scratch_->settings, "[Settings]\n" + extra.toStdString() + "\ntype=4\nxdpi=72\nydpi=72\noutMode=1\noutput=" +
                                                       Path("out/") + "\nlog=1\nlogpath=" + Path("logs/") +
                                                       "\nafter=6\n");
        dlg_ = OpenWindow(scratch_->settings);
    }
    std::vector<std::string> Statuses() {
        std::vector<std::string> s;
        for (const std::string& row : Rows(Page())) s.push_back(row.substr(row.rfind('|') + 1));
        return s;
    }
    void RunBatch() {
        Ctl<QAbstractButton>(Page(), "convertButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!Page().BatchRunning(), 120000);
    }

private slots:
    void init() {
        scratch_ = std::make_unique<Scratch>();
        box_ = std::make_unique<MessageRecorder>();
        runner_ = std::make_unique<testsupport::RecordingRunner>();
    }
    void cleanup() {
        qunsetenv("PIXMORA_TEST_FAULT");
        dlg_.reset();
        runner_.reset();
        box_.reset();
        scratch_.reset();
    }

    // Three files and a failing one: the failure is marked and the batch goes on.
    void batchConvertsEveryRowAndGoesOnAfterAFailure() {
        Open();
        Page().OnDropFiles({Pcl("a.pcl", 2), Pcl("bad.pcl", 0), Pcl("b.pcl", 1), Pcl("c.pcl", 1)});
        QImage midBatch;
        connect(List(Page())->model(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& i) {
            if (i.row() == 2 && i.column() == 2 && i.data().toString() == "1") {
                QCOMPARE(Ctl<QAbstractButton>(Page(), "convertButton")->text(), QString("Stop"));
                QVERIFY(!Enabled(Page(), "addButton"));
                QVERIFY(dlg_->Busy());
                midBatch = dlg_->grab().toImage();
            }
        });
        RunBatch();
        QCOMPARE(Statuses(), (std::vector<std::string>{"Completed", "Failed", "Completed", "Completed"}));
        for (const char* out : {"out/a_0001.png", "out/a_0002.png", "out/b_0001.png", "out/c_0001.png"})
            QVERIFY2(QFileInfo::exists(QString::fromStdString(Path(out))), out);
        QCOMPARE(Ctl<QAbstractButton>(Page(), "convertButton")->text(), QString("Convert"));
        QVERIFY(Enabled(Page(), "addButton"));
        QVERIFY(!dlg_->Busy());
        const QStringList logs = QDir(QString::fromStdString(Path("logs"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        const std::string log = testsupport::ReadFile(Path("logs/") + logs[0].toStdString());
        QVERIFY(log.find("[Input]: " + Path("in/bad.pcl")) != std::string::npos);
        QVERIFY(log.find("[State]: Failed") != std::string::npos);
        // "Open Output" ran for the destination folder.
        QCOMPARE(runner_->Commands().size(), size_t(1));
        QVERIFY(runner_->Commands()[0].find("xdg-open file://" + Path("out")) == 0);
        QDir().mkpath(PIXMORA_ARTIFACT_DIR);
        QVERIFY(!midBatch.isNull() && midBatch.save(PIXMORA_ARTIFACT_DIR "/convert_page_mid_batch.png"));
    }

    // An output folder that cannot take files (a file stands where it should
    // be): the row fails and says why in its Status cell's tooltip, and the log
    // follows the failed state with the reason. A new batch starts the row afresh.
    void aFailedRowSaysWhyInTheRowAndTheLog() {
        QVERIFY(testsupport::WriteFile(Path("blocked"), "a file, not a folder"));
        Open("output=" + QString::fromStdString(Path("blocked/")));
        Page().OnDropFiles({Pcl("a.pcl", 1)});
        RunBatch();
        QCOMPARE(Statuses(), std::vector<std::string>{"Failed"});
        const QString reason = QString::fromStdString("Cannot write " + Path("blocked/a_0001.png") + ": Not a directory");
        QCOMPARE(List(Page())->CellToolTip(0, 2), reason);
        const QStringList logs = QDir(QString::fromStdString(Path("logs"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        const std::string log = testsupport::ReadFile(Path("logs/") + logs[0].toStdString());
        QVERIFY2(log.find("[State]: Failed\r\r\n[Reason]: " + reason.toStdString() + "\r\r\n") != std::string::npos,
                 log.c_str());

        Ctl<QLineEdit>(Page(), "destinationEdit")->setText(QString::fromStdString(Path("out/")));
        RunBatch();
        QCOMPARE(Statuses(), std::vector<std::string>{"Completed"});
        QCOMPARE(List(Page())->CellToolTip(0, 2), QString::fromStdString(Path("in/a.pcl")));  // the row's path again
    }

    // "Exit Program": the options changed before Convert are saved, the log is
    // written, and the window ends as on closing (this process goes on).
    void exitProgramSavesTheSettingsAndTheLogThenEndsTheWindow() {
        Open("after=5");
        Page().OnDropFiles({Pcl("a.pcl", 1)});
        Ctl<QComboBox>(Page(), "xDpiCombo")->setEditText("96");
        RunBatch();
        QTRY_VERIFY(!dlg_->isVisible());
        QCOMPARE(platform::ReadIniString(scratch_->settings, "Settings", "xdpi", ""), std::string("96"));
        const QStringList logs = QDir(QString::fromStdString(Path("logs"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QVERIFY(testsupport::ReadFile(Path("logs/") + logs[0].toStdString()).find("[State]: Succeed") != std::string::npos);
        QVERIFY(runner_->Commands().empty());  // nothing else was started
    }

    // Each file's records reach the log file as soon as the file is done (the
    // batch's time header with the first), so a batch cut short keeps them;
    // the whole file is the same as if it had been written at the end.
    void eachFileIsLoggedAsItIsDone() {
        Open("exists=0");
        const std::string a = Pcl("a.pcl", 1), b = Pcl("b.pcl", 1);
        MakeFile(Path("out/b_0001.png"));  // b asks on the window's thread: the log is read then
        std::string whileB;
        Page().SetSaveAsDialog([&](const std::string&, const std::string&) -> std::optional<std::string> {
            const QStringList logs = QDir(QString::fromStdString(Path("logs"))).entryList(QDir::Files);
            if (logs.size() == 1) whileB = testsupport::ReadFile(Path("logs/") + logs[0].toStdString());
            return Path("out/b.png");
        });
        Page().OnDropFiles({a, b});
        RunBatch();
        QCOMPARE(Statuses(), (std::vector<std::string>{"Completed", "Completed"}));
        const std::string time = "\r\r\n\\[Time\\]: \\d{4}/\\d\\d/\\d\\d \\d{1,2}:\\d\\d:\\d\\d\r\r\n";
        const std::string recordOfA =
            "\\[Input\\]: " + a + "\r\r\n\\[Output\\]: " + Path("out/") + "\r\r\n\\[State\\]: Succeed\r\r\n";
        QVERIFY2(std::regex_match(whileB, std::regex(time + recordOfA)), whileB.c_str());
        const QStringList logs = QDir(QString::fromStdString(Path("logs"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        const std::string log = testsupport::ReadFile(Path("logs/") + logs[0].toStdString());
        QVERIFY2(std::regex_match(log, std::regex(time + recordOfA + "\\[Input\\]: " + b + "\r\r\n\\[Output\\]: " +
                                                  Path("out/") + "\r\r\n\\[State\\]: Succeed\r\r\n")),
                 log.c_str());
    }

    // "Log Off" that the system refuses: the settings were saved before it
    // ran, and the page and the log say that it failed, with its command.
    void aFailedLogOffIsSaidAndLogged() {
        testsupport::ScopedEnv session("XDG_SESSION_ID", "c9");
        runner_.reset();
        std::string xdpiWhenRun;
        platform::SetProgramRunner([&](const std::vector<std::string>& argv, platform::LaunchMode) {
            if (argv[0] == "loginctl") xdpiWhenRun = platform::ReadIniString(scratch_->settings, "Settings", "xdpi", "");
            return 1;
        });
        const std::shared_ptr<void> restore(nullptr, [](void*) { platform::SetProgramRunner({}); });
        Open("after=4");
        Page().OnDropFiles({Pcl("a.pcl", 1)});
        Ctl<QComboBox>(Page(), "xDpiCombo")->setEditText("96");
        RunBatch();
        QCOMPARE(xdpiWhenRun, std::string("96"));
        const std::string failure = "Log Off failed: loginctl terminate-session c9 ended with exit status 1";
        QTRY_COMPARE(box_->Texts(), std::vector<std::string>{failure});
        const QStringList logs = QDir(QString::fromStdString(Path("logs"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        const std::string log = testsupport::ReadFile(Path("logs/") + logs[0].toStdString());
        QVERIFY2(log.find("[State]: Succeed\r\r\n[After]: " + failure + "\r\r\n") != std::string::npos, log.c_str());
        QVERIFY(dlg_->isVisible());  // the program goes on
    }

    // An interpreter that crashes on one file (made to, by the interpreter
    // program's test hook) fails that row only: the batch goes on.
    void batchGoesOnAfterTheInterpreterCrashes() {
        Open();
        const std::string crashing = Pcl("crash.pcl", 1);
        qputenv("PIXMORA_TEST_FAULT", QByteArray("crash:") + crashing.c_str());
        Page().OnDropFiles({Pcl("a.pcl", 1), crashing, Pcl("b.pcl", 1)});
        RunBatch();
        QCOMPARE(Statuses(), (std::vector<std::string>{"Completed", "Failed", "Completed"}));
        for (const char* out : {"out/a_0001.png", "out/b_0001.png"})
            QVERIFY2(QFileInfo::exists(QString::fromStdString(Path(out))), out);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(Path("out/crash_0001.png"))));
        const QStringList logs = QDir(QString::fromStdString(Path("logs"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        const std::string log = testsupport::ReadFile(Path("logs/") + logs[0].toStdString());
        const std::size_t crashed = log.find("[Input]: " + crashing);
        QVERIFY(crashed != std::string::npos);
        QVERIFY(log.find("[State]: Failed", crashed) < log.find("[Input]: " + Path("in/b.pcl")));
    }

    // Stop while the second of five converts: it completes, the rest wait, the
    // log is written and no action runs. The next Convert asks to continue.
    void stopEndsAfterTheCurrentFileAndContinueConvertsTheRest() {
        Open();
        std::vector<std::string> files;
        for (const char* n : {"1.pcl", "2.pcl", "3.pcl", "4.pcl", "5.pcl"}) files.push_back(Pcl(n, 1));
        Page().OnDropFiles(files);
        auto stopper = connect(List(Page())->model(), &QAbstractItemModel::dataChanged, this,
                               [&](const QModelIndex& i) {
                                   if (i.row() == 1 && i.column() == 2 && i.data().toString() == "1")
                                       Ctl<QAbstractButton>(Page(), "convertButton")->click();
                               });
        RunBatch();
        disconnect(stopper);
        QCOMPARE(Statuses(), (std::vector<std::string>{"Completed", "Completed", "-", "-", "-"}));
        QVERIFY(runner_->Commands().empty());
        QCOMPARE(QDir(QString::fromStdString(Path("logs"))).entryList(QDir::Files).size(), 1);
        QVERIFY(box_->shown.empty());

        box_->answers.push_back(platform::MessageAnswer::Yes);
        RunBatch();
        QCOMPARE(box_->shown.size(), size_t(1));
        QCOMPARE(box_->shown[0].text, std::string("Some files has been processed,\r\nYes = Continue convert, No = New convert"));
        QCOMPARE(Statuses(), (std::vector<std::string>(5, "Completed")));
        QVERIFY(!QFileInfo::exists(QString::fromStdString(Path("out/1_0001001.png"))));  // rows 1-2 not again

        // A row added since is not processed; No converts all of them anew.
        Page().OnDropFiles({Pcl("6.pcl", 1)});
        box_->answers.push_back(platform::MessageAnswer::No);
        RunBatch();
        QCOMPARE(box_->shown.size(), size_t(2));
        QVERIFY(QFileInfo::exists(QString::fromStdString(Path("out/1_0001001.png"))));
    }

    // "Ask always": the source is refused and asked again; Cancel gives a numbered name.
    void askAlwaysGoesThroughTheDialog() {
        Open("exists=0\noutMode=0");
        const std::string source = Pcl("a.pcl", 1);
        MakeFile(Path("in/a_0001.png"));
        std::vector<std::string> answers = {source, Path("in/chosen.png")};
        int asked = 0;
        std::vector<std::string> seen;
        Page().SetSaveAsDialog([&](const std::string& candidate, const std::string& filter) -> std::optional<std::string> {
            seen.push_back(candidate + " " + filter);
            if (asked >= int(answers.size())) return std::nullopt;
            return answers[asked++];
        });
        Page().OnDropFiles({source});
        RunBatch();
        QCOMPARE(asked, 2);
        QCOMPARE(seen, std::vector<std::string>(2, Path("in/a_0001.png") + " PNG File(*.png)|*.png||"));
        QCOMPARE(Statuses(), std::vector<std::string>{"Completed"});
        QVERIFY(QFileInfo(QString::fromStdString(Path("in/chosen.png"))).size() > 0);
        QVERIFY(QFileInfo(QString::fromStdString(source)).size() > 100);  // the print file is intact
        RunBatch();  // asked once more: Cancel
        QVERIFY(QFileInfo::exists(QString::fromStdString(Path("in/a_0001001.png"))));
    }

    // An empty destination text means the user's home folder.
    void emptyDestinationIsTheHomeFolder() {
        Open();
        Page().OnDropFiles({Pcl("a.pcl", 1)});
        Ctl<QLineEdit>(Page(), "destinationEdit")->clear();
        RunBatch();
        QCOMPARE(Statuses(), std::vector<std::string>{"Completed"});
        QVERIFY(QFileInfo::exists(QString::fromStdString(scratch_->home + "a_0001.png")));
        QCOMPARE(runner_->Commands().size(), size_t(1));
        QVERIFY(runner_->Commands()[0].find("xdg-open file://" + scratch_->home.substr(0, scratch_->home.size() - 1)) == 0);
    }

    // A worker that cannot start leaves the page idle.
    void workerStartFailureReturnsToIdle() {
        Open();
        Page().OnDropFiles({Pcl("a.pcl", 1)});
        Page().SetWorkerStarter([](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
        Ctl<QAbstractButton>(Page(), "convertButton")->click();
        QVERIFY(!Page().BatchRunning());
        QCOMPARE(Ctl<QAbstractButton>(Page(), "convertButton")->text(), QString("Convert"));
        QVERIFY(Enabled(Page(), "addButton") && Enabled(Page(), "xDpiCombo"));
        QVERIFY(!dlg_->Busy());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    desktop::ApplyApplicationLook();
    ConvertBatchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "convert_batch_test.moc"
