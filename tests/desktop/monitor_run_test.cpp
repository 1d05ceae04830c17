// The interval monitor end to end, on the real interpreter program and
// encoder library: files the interpreter refuses, crashes on or hangs on are
// tried once while they stay the same, and a file appended to while it is
// converted ends with one set of outputs, without a question under "Ask
// always".
#include <QDir>
#include <QProcess>
#include <QToolButton>
#include <QtTest>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop_log.h"
#include "engine/conversion/interpreter_process.h"
#include "engine/conversion/log.h"
#include "find_control.h"
#include "message_recorder.h"
#include "monitor_page.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "settings.h"
#include "test_files.h"

using namespace desktop;

class MonitorRunTest : public QObject {
    Q_OBJECT
    testsupport::TempDir dir_;

    std::string Path(const std::string& relative) const { return dir_.path + relative; }
    // The path as the interpreter's input link resolves.
    static std::string Resolved(const std::string& path) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        const std::string text = resolved != nullptr ? resolved : "";
        std::free(resolved);
        return text;
    }

    // A print file of pclgen's, made beside the input folder and moved in
    // whole, so that the monitor never sees it half written.
    void Pcl(const std::string& name, int pages, const std::string& folder = "in/") {
        const std::string made = Path("made-" + name);
        const QString pclgen = QCoreApplication::applicationDirPath() + "/pclgen";
        QCOMPARE(QProcess::execute(pclgen, {QString::fromStdString(made), "--pages", QString::number(pages)}), 0);
        QCOMPARE(std::rename(made.c_str(), Path(folder + name).c_str()), 0);
    }

private slots:
    void badFilesAreTriedOnceAndAChangedFileIsConvertedOnce() {
        for (const char* folder : {"in/", "out/", "logs/", "temp/"}) platform::CreateDirectoryPath(Path(folder));
        const std::string settingsPath = Path("Settings.ini");
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"input", Path("in/")}, {"doutput", Path("out/")}, {"runsec", "1"}, {"second", "1"},
                 {"type", "4"}, {"xdpi", "72"}, {"ydpi", "72"}, {"exists", "0"}, {"log", "1"},
                 {"logpath", Path("logs/")}})
            QVERIFY(platform::WriteIniString(settingsPath, "Settings", key, value));

        // Bad files sort first, so a good file's output shows that a pass has
        // gone over them.
        testsupport::WriteFile(Path("in/a-refused.pcl"), "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n");
        Pcl("b-crashing.pcl", 1);
        Pcl("c-hanging.pcl", 1);
        Pcl("d-growing.pcl", 1);
        Pcl("more.pcl", 1, "");
        Pcl("z1.pcl", 1);
        const std::string growing = Resolved(Path("in/d-growing.pcl"));
        qputenv("PIXMORA_TEST_FAULT", QByteArray::fromStdString("crash:" + Path("in/b-crashing.pcl") + "\nhang:" +
                                                                Path("in/c-hanging.pcl")));
        qputenv("PIXMORA_TEST_WATCHDOG_SECONDS", "1");

        testsupport::MessageRecorder messages;
        QWidget host;
        Settings settings = Settings::Load(settingsPath);
        MonitorPage page(settings);
        MonitorPage::Services& services = page.ServicesForRun();
        services.tempFolder = Path("temp/");
        services.quietSeconds = 0;
        int questions = 0;
        services.saveAsDialog = [&](const std::string&, const std::string&) -> std::optional<std::string> {
            ++questions;
            return std::nullopt;
        };
        // The interpreter's calls by the file they read; the growing file gets
        // its second page while its first conversion is under way.
        std::mutex lock;
        std::map<std::string, int> calls;
        services.interpreter = [&](const engine::InterpreterRequest& request) {
            const std::string input = Resolved(request.arguments.back());
            int call;
            {
                std::lock_guard<std::mutex> hold(lock);
                call = ++calls[input];
            }
            const int result = engine::RunInterpreterProcess(request);
            if (input == growing && call == 1) {
                const std::string more = testsupport::ReadFile(Path("more.pcl"));
                testsupport::WriteFile(input, testsupport::ReadFile(input) + more);
            }
            return result;
        };
        host.resize(594, 449);
        page.Create(&host);
        page.ShowPage(true);
        auto* button = desktoptest::Ctl<QToolButton>(page, "startButton");
        button->click();
        QVERIFY(page.MonitorRunning());

        // Three passes: each good file comes in once the one before it is converted.
        for (const char* name : {"z1", "z2", "z3"}) {
            if (std::string(name) != "z1") Pcl(std::string(name) + ".pcl", 1);
            const std::string output = Path("out/") + name + "_0001.png";
            QVERIFY2(QTest::qWaitFor([&] { return platform::IsRegularFile(output); }, 60000), name);
        }
        button->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.MonitorRunning(); }, 60000));
        qunsetenv("PIXMORA_TEST_FAULT");
        qunsetenv("PIXMORA_TEST_WATCHDOG_SECONDS");

        for (const char* bad : {"a-refused.pcl", "b-crashing.pcl", "c-hanging.pcl"}) {
            QVERIFY2(calls[Resolved(Path("in/") + bad)] == 1, bad);
            QVERIFY2(platform::IsRegularFile(Path("in/") + bad), bad);
        }
        QCOMPARE(calls[growing], 2);
        QVERIFY(platform::IsRegularFile(Path("in/_converted/d-growing.pcl")));
        QCOMPARE(testsupport::SortedNames(Path("out")),
                 (std::vector<std::string>{"d-growing_0001.png", "d-growing_0002.png", "z1_0001.png", "z2_0001.png",
                                           "z3_0001.png"}));
        QCOMPARE(questions, 0);

        const std::string log = testsupport::ReadFile(
            Path("logs/") + DesktopLogFileName(DesktopLog::Monitor, engine::NowLocal(), Edition::Image));
        for (const char* bad : {"a-refused.pcl", "b-crashing.pcl", "c-hanging.pcl"}) {
            const std::string skipped = "[Skipped]: " + Path("in/") + bad + " failed: passed over until it changes";
            QVERIFY2(log.find(skipped) != std::string::npos && log.find(skipped) == log.rfind(skipped), bad);
        }
        for (const char* reason : {"not a PCL or PCL XL print file", "signal 11", "no progress for 1 s",
                                   "The source changed while it was converted"})
            QVERIFY2(log.find(reason) != std::string::npos, reason);
    }
};

QTEST_MAIN(MonitorRunTest)
#include "monitor_run_test.moc"
