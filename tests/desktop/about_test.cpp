// The About page inside the main window and the update dialog against a
// server of the test on 127.0.0.1.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "about_page.h"
#include "find_control.h"
#include "main_window.h"
#include "hyper_link.h"
#include "platform/appfiles.h"
#include "platform/launch.h"
#include "test_http_server.h"
#include "update_dialog.h"

using namespace desktop;
using testsupport::TestHttpServer;

namespace {

// Reads the text of the QLabel found under w by the given object name.
QString Text(QWidget& w, const char* name) { return desktoptest::Ctl<QLabel>(w, name)->text(); }

HyperLink* Link(QWidget& w, const char* name) { return desktoptest::Ctl<HyperLink>(w, name); }

// The click lands 4 pixels in from the link's top-left corner rather than at its centre.
void ClickLink(HyperLink* link) { QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); }

// The artifact folder is created first so the save cannot fail on a missing folder. A QVERIFY
// failure here returns only from this helper, so the calling test records the failure but keeps
// running.
void SaveShot(QWidget& w, const QString& name) {
    QDir().mkpath(PIXMORA_ARTIFACT_DIR);
    QVERIFY(w.grab().save(QString(PIXMORA_ARTIFACT_DIR "/%1.png").arg(name)));
}

// Shows the dialog and waits for the verdict of its check.
void CreateAndWait(UpdateDialog& dlg) {
    // The spy exists before Create runs, so a checkEnded emitted during Create is still counted.
    QSignalSpy ended(&dlg, &UpdateDialog::checkEnded);
    dlg.Create();
    // qFatal aborts the whole test program, not just the current test function.
    if (!ended.wait(10000)) qFatal("the update check never ended");
}

// Both timeouts get the same value. verdicts passes 300 ms for the silent server so that row ends
// quickly instead of waiting the full 5 s.
UpdateSource SourceAt(const std::string& url, int totalMs = 5000) {
    UpdateSource source;
    source.versionFileUrl = url;
    source.limits.connectTimeout = std::chrono::milliseconds(totalMs);
    source.limits.totalTimeout = std::chrono::milliseconds(totalMs);
    return source;
}

// Records what the links and buttons hand to the desktop's opener.
struct Opened {
    // The URLs handed to the opener, in the order they were opened.
    std::vector<std::string> urls;
    // The opener that was installed before this one; the destructor puts it back so later tests
    // get it again.
    platform::Opener previous;
    Opened() {
        // The lambda captures this, so every opener call must happen while this object lives. The
        // destructor removes the lambda before the object goes away.
        previous = platform::SetOpener([this](const std::string& url) { urls.push_back(url); });
    }
    ~Opened() { platform::SetOpener(previous); }
};

}  // namespace

// Each private slot is a Qt Test function, and a slot ending in _data supplies its rows. main runs
// this class first.
class UpdateDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test function, so every dialog created later sees the cleared
    // environment.
    void initTestCase() {
        // The tests talk to 127.0.0.1 only, never through a proxy.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
    }

    // Each answer of the server (or none): the two version fields, the verdict
    // and whether the download link shows.
    void verdicts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("server");  // 0 answers, 1 never answers, 2 nothing listens
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("verdict");
        // The running version is 5.9, as every row checks. A served 5.9 or 5.8 keeps the
        // running-latest verdict, while 6.0 or 6.5 offers the download.
        QTest::newRow("same version") << 200 << "5.9" << 0 << "v 5.9" << RunningLatestText;
        QTest::newRow("newer, words after") << 200 << "6.0 and more" << 0 << "v 6.0" << DownloadLatestText;
        // Blanks and line breaks before the number are skipped, and words after it are ignored.
        // The first number read is the one shown.
        QTest::newRow("newer, blanks first") << 200 << " \r\n6.5\n" << 0 << "v 6.5" << DownloadLatestText;
        QTest::newRow("older") << 200 << "5.8" << 0 << "v 5.8" << RunningLatestText;
        QTest::newRow("empty") << 200 << "" << 0 << "v 0.0" << RunningLatestText;
        // A body that does not start with a number reads as 0.0, like an empty body. Being lower
        // than 5.9, it still counts as running the latest.
        QTest::newRow("html page") << 200 << "<html><body>6.0</body></html>" << 0 << "v 0.0" << RunningLatestText;
        QTest::newRow("404") << 404 << "<html>Not Found</html>" << 0 << "" << CannotConnectText;
        // A non-200 status is a failure even with a valid number in the body: the latest label
        // stays empty.
        QTest::newRow("500 with a number") << 500 << "7.0" << 0 << "" << CannotConnectText;
        QTest::newRow("never answers") << 200 << "" << 1 << "" << CannotConnectText;
        QTest::newRow("refused") << 200 << "" << 2 << "" << CannotConnectText;
    }
    void verdicts() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, server);
        QFETCH(QString, latest);
        QFETCH(QString, verdict);
        // A Silent reply accepts the connection and never answers, so only the dialog's timeout
        // ends the check.
        TestHttpServer http(server == 1 ? TestHttpServer::Reply::Silent() : TestHttpServer::Reply(status, body.toStdString()));
        std::string url = http.Url("/update/morapix.txt");
        // For server 2 the URL points at a port where nothing listens, so the connection is
        // refused and the running server goes unused.
        if (server == 2) url = "http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()) + "/update/morapix.txt";

        Opened opened;
        UpdateDialog dlg(nullptr, SourceAt(url, server == 1 ? 300 : 5000));
        CreateAndWait(dlg);
        QCOMPARE(dlg.objectName(), QString("updateDialog"));
        QCOMPARE(dlg.windowTitle(), QString("Check for new version"));
        QCOMPARE(Text(dlg, "runningVersionLabel"), QString("v 5.9"));
        QCOMPARE(Text(dlg, "latestVersionLabel"), latest);
        QCOMPARE(Text(dlg, "verdictLabel"), verdict);
        HyperLink* link = Link(dlg, "downloadLink");
        // The download link must be visible exactly when the verdict offers a download, and hidden
        // otherwise.
        const bool offered = verdict == DownloadLatestText;
        QCOMPARE(link->isVisible(), offered);
        if (offered) {
            // No installer is offered for download: the link leads to the product page.
            QCOMPARE(link->text(), QString(ProductPageUrl));
            ClickLink(link);
            QCOMPARE(opened.urls, std::vector<std::string>{ProductPageUrl});
        }
        // Only three rows save a screenshot. For example, "newer, words after" becomes
        // "newer,_words_after" after the blanks are replaced, then "newer_words_after" once the
        // comma is removed.
        const QString tag = QTest::currentDataTag();
        if (tag == "same version" || tag == "newer, words after" || tag == "404")
            SaveShot(dlg, "update_dialog_" + QString(tag).replace(' ', '_').remove(','));
    }

    // A server that accepts and never answers, with the whole default patience:
    // the dialog is up at once saying that it checks, the window's thread goes
    // on serving events, and closing the dialog ends the check.
    void silentServerNeitherFreezesNorOutlivesTheDialog() {
        TestHttpServer http(TestHttpServer::Reply::Silent());
        // The default UpdateSource limits apply here instead of SourceAt's, so the pending request
        // would outlast this test. Create is called without waiting for the verdict.
        UpdateSource source;
        source.versionFileUrl = http.Url("/update/morapix.txt");
        UpdateDialog dlg(nullptr, source);
        dlg.Create();
        QVERIFY(dlg.isVisible());
        QCOMPARE(Text(dlg, "verdictLabel"), QString(CheckingText));
        QCOMPARE(Text(dlg, "runningVersionLabel"), QString("v 5.9"));
        QCOMPARE(Text(dlg, "latestVersionLabel"), QString());
        // The test waits until the server has received the request, so the checks below run while
        // it is still pending.
        QVERIFY(QTest::qWaitFor([&] { return !http.Requests().empty(); }, 5000));
        // Timers keep firing while the request waits.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // The timer fires every 20 ms. qWait spins the event loop for 500 ms, so at least two
        // ticks show that the check is not blocking the thread.
        timer.start(20);
        QTest::qWait(500);
        QVERIFY(ticks >= 2);
        QVERIFY(dlg.IsChecking());

        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        // Once Escape has hidden the dialog, the check must stop within 5 s, long before the
        // default timeout could end it.
        QVERIFY(QTest::qWaitFor([&] { return !dlg.IsChecking(); }, 5000));
        // A further 50 ms of events gives any late verdict time to land before the label is read.
        QTest::qWait(50);
        QCOMPARE(Text(dlg, "verdictLabel"), QString(CheckingText));  // no verdict after closing
        QVERIFY(!Link(dlg, "downloadLink")->isVisible());
        for (const char* id : {"verdictLabel", "runningVersionLabel", "latestVersionLabel"}) QVERIFY(Text(dlg, id) != "Static");
    }

    // A German desktop writes 5,9: the version file still reads and shows as 5.9.
    void numbersIgnoreTheUsersLocale() {
        QTemporaryDir locales;
        // localedef builds the German locale into the temporary folder, and LOCPATH makes the C
        // library look there, so no installed locale is needed. Its output is discarded, and a
        // failed build leads to the skip below.
        const QString build = "localedef -i de_DE -f UTF-8 '" + locales.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
        const bool built = std::system(build.toLocal8Bit().constData()) == 0;
        qputenv("LOCPATH", locales.path().toLocal8Bit());
        const bool german = built && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QString latest, verdict, running;
        if (german) {
            TestHttpServer http({200, "6.5"});
            UpdateDialog dlg(nullptr, SourceAt(http.Url("/update/morapix.txt")));
            CreateAndWait(dlg);
            latest = Text(dlg, "latestVersionLabel");
            verdict = Text(dlg, "verdictLabel");
            running = Text(dlg, "runningVersionLabel");
        }
        // The decimal point is read while the German locale is still active, to prove it really
        // uses ','.
        const char decimalPoint = *std::localeconv()->decimal_point;
        // The C locale and LOCPATH are restored before QSKIP or QCOMPARE can return early.
        // Otherwise a skip or failure would leave the German locale in place for the tests that
        // follow.
        std::setlocale(LC_ALL, "C");
        qunsetenv("LOCPATH");
        if (!german) QSKIP("no German locale could be built (the locales package is missing)");
        QCOMPARE(decimalPoint, ',');
        QCOMPARE(running, QString("v 5.9"));
        QCOMPARE(latest, QString("v 6.5"));
        QCOMPARE(verdict, QString(DownloadLatestText));
    }

    // The dialog keeps the platform's dialog keys: Enter presses OK, Escape closes.
    void enterPressesOkAndEscapeCloses() {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // Each key gets its own server and dialog, so the second key never meets a dialog the
            // first one closed.
            TestHttpServer http({200, "5.9"});
            UpdateDialog dlg(nullptr, SourceAt(http.Url("/update/morapix.txt")));
            CreateAndWait(dlg);
            QVERIFY(dlg.isVisible());
            QTest::keyClick(&dlg, key);
            QVERIFY(!dlg.isVisible());
            // Return must accept the dialog and Escape must reject it.
            QCOMPARE(dlg.result(), key == Qt::Key_Return ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }
};

// dir_ lives as long as the test object, so both test functions point their window at the same
// Settings.ini path.
class AboutPageTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    void ShowAboutPage(MainWindow& dlg) {
        dlg.Create();
        // geometry() is in the parent's coordinates, so this click hits the tab only while the
        // window itself is aboutTab's parent.
        QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier,
                          dlg.findChild<QWidget*>("aboutTab")->geometry().center());
        QCOMPARE(dlg.currentPage(), PageId::About);
        QVERIFY(dlg.aboutPage().isVisible());
    }

private slots:
    // ApplyApplicationLook runs once, before any window is created.
    void initTestCase() { ApplyApplicationLook(); }

    void textsLinksAndHelp() {
        Opened opened;
        // The settings file sits in the temporary folder, so the window never touches the user's
        // real settings.
        MainWindow dlg(dir_.filePath("Settings.ini").toStdString());
        ShowAboutPage(dlg);
        AboutPage& page = dlg.aboutPage();
        QCOMPARE(page.objectName(), QString("aboutPage"));
        QCOMPARE(Text(page, "titleLabel"), QString("Tolvane Pixmora Converter  -  Version: 5.9"));
        QCOMPARE(page.findChild<QPushButton*>("checkUpdatesButton")->text(), QString("Check for Updates..."));

        HyperLink* product = Link(page, "productPageLink");
        HyperLink* support = Link(page, "supportLink");
        QCOMPARE(product->text(), QString(ProductPageUrl));
        QCOMPARE(support->text(), QString(SupportMailAddress));
        QVERIFY(QString(ProductPageUrl).startsWith("https://"));
        ClickLink(product);
        ClickLink(support);
        QTest::mouseClick(page.findChild<QPushButton*>("helpButton"), Qt::LeftButton);
        // The expected order follows the clicks. The product URL is opened as it is, the support
        // address gains a "mailto:" prefix, and the help file becomes a URL through FileUrl.
        const std::vector<std::string> expected = {ProductPageUrl, std::string("mailto:") + SupportMailAddress,
                                                   platform::FileUrl(platform::HelpFilePath())};
        QCOMPARE(opened.urls, expected);
        SaveShot(dlg, "about_page");

        // Enter and Escape, wherever the focus is on the page, open nothing
        // and end neither the page nor the window.
        opened.urls.clear();
        // Each key goes to each button in turn while that button has focus.
        for (const char* id : {"helpButton", "checkUpdatesButton"}) {
            auto* button = page.findChild<QPushButton*>(id);
            button->setFocus();
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(button, key);
        }
        // Escape is also sent to the page itself, not only to the focused buttons.
        QTest::keyClick(&page, Qt::Key_Escape);
        QVERIFY(opened.urls.empty());
        QVERIFY(dlg.isVisible());
        QVERIFY(page.isVisible());
    }

    // "Check for Updates..." runs the update dialog modally with a fresh fetch
    // each time. The main window's hold on Enter and Escape does not reach the
    // dialog: Enter presses its OK, Escape closes it.
    void checkForUpdatesShowsTheDialog() {
        // One server serves both runs, so the request count climbing from 1 to 2 shows that each
        // click fetches afresh.
        TestHttpServer http({200, "6.0 and more"});
        MainWindow dlg(dir_.filePath("Settings.ini").toStdString());
        ShowAboutPage(dlg);
        dlg.aboutPage().SetUpdateSource(SourceAt(http.Url("/update/morapix.txt")));
        for (int run = 1; run <= 2; ++run) {
            QString latest, verdict;
            bool seen = false, closedByKey = false, modal = false;
            // The click below blocks in the modal dialog's event loop. This zero-delay timer runs
            // inside that loop, inspects the dialog and closes it, which lets the click return.
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* up = qobject_cast<UpdateDialog*>(w);
                    if (!up || !up->isVisible()) continue;
                    seen = true;
                    // Nothing behind it takes clicks while it is up, the main window's close button included.
                    modal = QApplication::activeModalWidget() == up;
                    QSignalSpy ended(up, &UpdateDialog::checkEnded);
                    // If the check ended before the lambda ran, there is no wait. The spy exists
                    // before the label is read, so a check that ends in between is still caught.
                    if (Text(*up, "verdictLabel") == CheckingText) ended.wait(10000);
                    latest = Text(*up, "latestVersionLabel");
                    verdict = Text(*up, "verdictLabel");
                    if (run == 1) SaveShot(*up, "update_dialog_from_about_page");
                    // Run 1 presses Return and run 2 presses Escape, both on the OK button.
                    QTest::keyClick(up->findChild<QPushButton*>("okButton"), run == 1 ? Qt::Key_Return : Qt::Key_Escape);
                    closedByKey = !up->isVisible();
                    // If the key did not close the dialog, reject still ends the modal loop so the
                    // click can return. closedByKey stays false, and the QVERIFY below then fails.
                    if (!closedByKey) up->reject();
                }
            });
            // This call returns only after the dialog opened by the click has closed.
            QTest::mouseClick(dlg.aboutPage().findChild<QPushButton*>("checkUpdatesButton"), Qt::LeftButton);
            QVERIFY(seen);
            QVERIFY(modal);
            QVERIFY(closedByKey);
            QCOMPARE(latest, QString("v 6.0"));
            QCOMPARE(verdict, QString(DownloadLatestText));
            QCOMPARE(http.Requests().size(), size_t(run));
        }
    }
};

// One QApplication serves both test classes. Each test object is destroyed before the next one
// runs, and the exit statuses are ORed, so any failure makes the result nonzero.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    {
        UpdateDialogTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        AboutPageTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "about_test.moc"
