// The main window: tabs, markers, hover pictures, the busy rule, keys, layout
// and the "autorun" start, driven through mouse and key events and checked by
// control id.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "find_control.h"
#include "main_window.h"
#include "message_box.h"
#include "platform/ini.h"
#include "message_recorder.h"
#include "settings.h"

using namespace desktop;

namespace {

// Counts the show and hide events a page gets.
class ShowCounter : public QObject {
public:
    int shows = 0, hides = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++shows;
        if (e->type() == QEvent::Hide) ++hides;
        return false;
    }
};

using desktoptest::Ctl;
using desktoptest::Shown;

QPoint Centre(QWidget& w, const char* name) { return Ctl(w, name)->geometry().center(); }

void Click(QWidget& w, QPoint p) { QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, p); }

void MoveTo(QWidget& w, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

// By page, in PageId order.
const char* const kTabs[4] = {"convertTab", "monitorTab", "preferencesTab", "aboutTab"};
const char* const kMarkers[4] = {"convertTabMarker", "monitorTabMarker", "preferencesTabMarker", "aboutTabMarker"};
const char* TabOf(PageId page) { return kTabs[static_cast<int>(page)]; }

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::optional<testsupport::MessageRecorder> messages_;

    QString SettingsPath() const { return dir_.filePath("Settings.ini"); }

    // Exactly the page and marker of page are visible.
    void ExpectOnPage(MainWindow& dlg, PageId page) {
        QCOMPARE(dlg.currentPage(), page);
        Page* pages[4] = {&dlg.convertPage(), &dlg.monitorPage(), &dlg.preferencesPage(), &dlg.aboutPage()};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(pages[i]->isVisible(), i == static_cast<int>(page));
            QCOMPARE(Shown(dlg, kMarkers[i]), i == static_cast<int>(page));
        }
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        QFile::remove(SettingsPath());
        messages_.emplace();
    }
    void cleanup() { messages_.reset(); }

    void opensAsTheSkinnedWindowOnTheConvertPage() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        QCOMPARE(dlg.size(), QSize(773, 530));
        QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dlg.windowTitle(), QString("Pixmora Converter"));
        QVERIFY(!dlg.windowIcon().isNull());
        QCOMPARE(dlg.settings().filePath, SettingsPath().toStdString());
        auto* caption = qobject_cast<QLabel*>(Ctl(dlg, "caption"));
        QCOMPARE(caption->text(), QString("Pixmora Converter"));
        QVERIFY(caption->font().bold());
        QCOMPARE(caption->font().pixelSize(), 16);
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(205, 230, 155));
        // The corners are cut round.
        QVERIFY(!dlg.mask().contains(QPoint(0, 0)));
        QVERIFY(dlg.mask().contains(QPoint(386, 265)));
        ExpectOnPage(dlg, PageId::Convert);
        QVERIFY(!dlg.Busy());
        for (const char* id : {"convertTabPicture", "monitorTabPicture", "preferencesTabPicture", "aboutTabPicture"}) QVERIFY(Shown(dlg, id));
        for (const char* id : {"convertTabHover", "monitorTabHover", "preferencesTabHover", "aboutTabHover", "tiffConvertTabPicture", "tiffConvertTabHover", "minimizeHover", "closeHover"}) QVERIFY(!Shown(dlg, id));
        // Every tab picture lies on its tab area, at the size of the About tab's picture.
        for (const char* tab : kTabs) {
            const std::string picture = std::string(tab) + "Picture", hover = std::string(tab) + "Hover";
            QCOMPARE(Ctl(dlg, picture.c_str())->pos(), Ctl(dlg, tab)->pos());
            QCOMPARE(Ctl(dlg, hover.c_str())->geometry(), Ctl(dlg, picture.c_str())->geometry());
            QCOMPARE(Ctl(dlg, picture.c_str())->size(), QSize(135, 35));
        }
    }

    // Clicking through the tabs moves page and marker; screenshots of each tab
    // are kept for review.
    void tabsSwitchPagesAndMarker() {
        ApplyApplicationLook();
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QDir().mkpath(PIXMORA_ARTIFACT_DIR);
        const char* names[4] = {"convert", "monitor", "preferences", "about"};
        for (PageId page : {PageId::Monitor, PageId::Preferences, PageId::About, PageId::Convert, PageId::About}) {
            Click(dlg, Centre(dlg, TabOf(page)));
            ExpectOnPage(dlg, page);
            QVERIFY(dlg.grab().save(QString(PIXMORA_ARTIFACT_DIR "/main_window_%1.png").arg(names[static_cast<int>(page)])));
        }
        QVERIFY(messages_->shown.empty());
        // The pointer over the monitor tab and the close button.
        MoveTo(dlg, Centre(dlg, "monitorTab"));
        QVERIFY(dlg.grab().save(PIXMORA_ARTIFACT_DIR "/main_window_hover_monitor.png"));
    }

    void currentTabClickDoesNothing() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        ShowCounter counter;
        dlg.convertPage().installEventFilter(&counter);
        Click(dlg, Centre(dlg, "convertTab"));
        QCOMPARE(counter.hides + counter.shows, 0);
        ExpectOnPage(dlg, PageId::Convert);
        Click(dlg, Centre(dlg, "monitorTab"));
        QCOMPARE(counter.hides, 1);
        ExpectOnPage(dlg, PageId::Monitor);
    }

    void hoverPicturesFollowThePointer() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        const struct {
            const char *area, *hover;
        } cases[] = {{"minimizeButton", "minimizeHover"}, {"closeButton", "closeHover"}, {"convertTab", "convertTabHover"}, {"monitorTab", "monitorTabHover"}, {"preferencesTab", "preferencesTabHover"}, {"aboutTab", "aboutTabHover"}};
        for (const auto& c : cases) {
            MoveTo(dlg, Centre(dlg, c.area));
            for (const auto& other : cases) QCOMPARE(Shown(dlg, other.hover), other.hover == std::string_view(c.hover));
        }
        MoveTo(dlg, QPoint(400, 300));  // over nothing: every hover picture goes
        for (const auto& c : cases) QVERIFY(!Shown(dlg, c.hover));

        // The pointer leaves the window from the close button, or goes from a
        // tab into the page: the picture under it goes too.
        const struct {
            const char *area, *hover;
            QWidget* leftFor;  // null: outside the window
        } exits[] = {{"closeButton", "closeHover", nullptr}, {"minimizeButton", "minimizeHover", nullptr}, {"monitorTab", "monitorTabHover", &dlg.convertPage()}};
        for (const auto& e : exits) {
            MoveTo(dlg, Centre(dlg, e.area));
            QVERIFY(Shown(dlg, e.hover));
            if (e.leftFor) {
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), e.leftFor->mapToGlobal(QPointF(5, 5)));
                QApplication::sendEvent(e.leftFor, &enter);
            } else {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(&dlg, &leave);
            }
            QVERIFY(!Shown(dlg, e.hover));
        }
    }

    void editionChoosesTheConvertTabPictures_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tab");  // the pictures are tab + "Picture" and tab + "Hover"
        QTest::newRow("image edition") << "zelvor" << "convertTab";
        QTest::newRow("case ignored") << "ZelVor" << "convertTab";
        QTest::newRow("tiff edition") << "zelkan" << "tiffConvertTab";
    }
    void editionChoosesTheConvertTabPictures() {
        QFETCH(QString, key);
        QFETCH(QString, tab);
        const std::string shown = tab.toStdString(), other = tab == "convertTab" ? "tiffConvertTab" : "convertTab";
        MainWindow dlg(SettingsPath().toStdString(), EditionFromKey(key.toStdString()));
        dlg.Create();
        QVERIFY(Shown(dlg, (shown + "Picture").c_str()));
        QVERIFY(!Shown(dlg, (other + "Picture").c_str()));
        QCOMPARE(Ctl(dlg, (shown + "Picture").c_str())->pos(), Ctl(dlg, "convertTab")->pos());
        MoveTo(dlg, Centre(dlg, "convertTab"));
        QVERIFY(Shown(dlg, (shown + "Hover").c_str()));
        QVERIFY(!Shown(dlg, (other + "Hover").c_str()));
    }

    void busyRefusesTabsAndClosingButMinimises() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        Click(dlg, Centre(dlg, "preferencesTab"));
        dlg.SetBusy(true);
        for (const char* tab : kTabs) Click(dlg, Centre(dlg, tab));  // the current page's tab too
        Click(dlg, Centre(dlg, "closeButton"));
        QVERIFY(!dlg.close());  // the window manager's close request
        QCOMPARE(messages_->shown.size(), size_t(6));
        for (const testsupport::MessageRecorder::Shown& m : messages_->shown) {
            QCOMPARE(m.caption, std::string("Pixmora Converter"));
            QCOMPARE(m.text, std::string("Converting, don't allow this operation."));
            QCOMPARE(m.icon, platform::MessageIcon::Exclamation);
        }
        ExpectOnPage(dlg, PageId::Preferences);
        QVERIFY(dlg.isVisible());
        MoveTo(dlg, Centre(dlg, "minimizeButton"));
        Click(dlg, Centre(dlg, "minimizeButton"));
        QVERIFY(dlg.isMinimized());
        QVERIFY(!Shown(dlg, "minimizeHover"));
        QCOMPARE(messages_->shown.size(), size_t(6));
    }

    // The pages report their runs through busyChanged, on the window's thread.
    void pagesSetBusyThroughTheirSignal() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        emit dlg.convertPage().busyChanged(true);
        QVERIFY(dlg.Busy());
        Click(dlg, Centre(dlg, "monitorTab"));
        ExpectOnPage(dlg, PageId::Convert);
        emit dlg.convertPage().busyChanged(false);
        QVERIFY(!dlg.Busy());
        Click(dlg, Centre(dlg, "monitorTab"));
        ExpectOnPage(dlg, PageId::Monitor);
        QCOMPARE(messages_->shown.size(), size_t(1));
    }

    void closeButtonActsOnRelease() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        QTest::mousePress(&dlg, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        QVERIFY(dlg.isVisible());
        QTest::mouseRelease(&dlg, Qt::LeftButton, Qt::NoModifier, Centre(dlg, "closeButton"));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // Pressed over the page, released over the close button: the window closes
    // as when the press was elsewhere; released over the page, nothing happens.
    void pressOverThePageReleasedOnTheCloseButtonCloses() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        auto* host = dlg.findChild<QWidget*>("pageHost", Qt::FindDirectChildrenOnly);
        QVERIFY(host);
        const QPoint inside = host->rect().center();
        QWidget* pressed = host->childAt(inside) ? host->childAt(inside) : host;
        QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, pressed->mapFrom(host, inside));
        QTest::mouseRelease(pressed, Qt::LeftButton, Qt::NoModifier, pressed->mapFrom(host, inside));
        QVERIFY(dlg.isVisible());
        QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, pressed->mapFrom(host, inside));
        // The widget that took the press gets the release, wherever it happens.
        QTest::mouseRelease(pressed, Qt::LeftButton, Qt::NoModifier, pressed->mapFrom(&dlg, Centre(dlg, "closeButton")));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void pageCloseRequestIsNotRefused() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        dlg.SetBusy(true);
        dlg.RequestClose();
        QVERIFY(dlg.isVisible());  // ends once the event loop runs
        QTRY_VERIFY(!dlg.isVisible());
        QVERIFY(messages_->shown.empty());
    }

    void enterAndEscapeNeverEndTheWindow() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        auto* edit = new QLineEdit(&dlg.convertPage());
        auto* button = new QPushButton("Add", &dlg.convertPage());
        edit->show();
        button->show();
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });
        for (QWidget* target : {static_cast<QWidget*>(&dlg), Ctl(dlg, "pageHost"), static_cast<QWidget*>(edit),
                                static_cast<QWidget*>(button)})
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(target, key);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(clicks, 0);  // not even a focused button takes Enter
        // Ordinary keys still reach the page's controls.
        QTest::keyClicks(edit, "ok");
        QCOMPARE(edit->text(), QString("ok"));
    }

    // The page host fills the space the frame pictures leave, measured from
    // their actual edges.
    void layoutFollowsTheFramePictures() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        QCOMPARE(Ctl(dlg, "pageHost")->geometry(), QRect(170, 59, 594, 456));
        Ctl(dlg, "titleStrip")->resize(773, 80);
        Ctl(dlg, "leftPanel")->resize(200, 288);
        Ctl(dlg, "rightBorder")->move(750, 80);
        Ctl(dlg, "bottomBorder")->move(200, 500);
        dlg.LayoutWindow();
        QCOMPARE(Ctl(dlg, "pageHost")->geometry(), QRect(200, 80, 550, 420));
        for (Page* page : {static_cast<Page*>(&dlg.convertPage()), static_cast<Page*>(&dlg.monitorPage()),
                            static_cast<Page*>(&dlg.preferencesPage()), static_cast<Page*>(&dlg.aboutPage())})
            QCOMPARE(page->geometry(), QRect(0, 0, 550, 420));
    }

    // The "autorun" start shows the monitor page busy; the page's start is
    // refused here (no input folder stored), and its report frees the window.
    // The refusal is a real message box, shown over the main window once that
    // is up, never on an empty screen before it.
    void autorunOpensOnTheMonitorPageAndIsFreedByARefusedStart() {
        QVERIFY(platform::WriteIniInt(SettingsPath().toStdString(), "settings", "AutoRun", 1));
        messages_.reset();
        InstallMessageBoxHandler();
        MainWindow dlg(SettingsPath().toStdString());
        QString text;
        QWidget* owner = nullptr;
        bool windowUp = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            owner = box->parentWidget();
            windowUp = dlg.isVisible();
            box->accept();
        });
        watch.start(10);
        dlg.Create();
        QVERIFY(QTest::qWaitFor([&] { return !text.isEmpty(); }, 5000));
        QCOMPARE(text, QString("You must select a folder for monitoring."));
        QVERIFY(windowUp);
        QCOMPARE(owner, &dlg);
        ExpectOnPage(dlg, PageId::Monitor);
        QVERIFY(QTest::qWaitFor([&] { return !dlg.Busy(); }, 2000));
        Click(dlg, Centre(dlg, "convertTab"));
        ExpectOnPage(dlg, PageId::Convert);
    }

    // The convert and monitor pages both keep "type". The type the user chose
    // last must be the one the next start shows, not an older one that a hidden
    // page still holds.
    void closingKeepsTheTypeChosenLast_data() {
        QTest::addColumn<QStringList>("steps");  // "tab N" clicks tab N; "type T" picks T on that page
        QTest::addColumn<int>("saved");
        QTest::newRow("monitor, then convert") << QStringList{"tab 2", "tab 1", "type 3"} << 3;
        QTest::newRow("monitor, convert, preferences") << QStringList{"tab 2", "tab 1", "type 3", "tab 3"} << 3;
        QTest::newRow("convert, then monitor") << QStringList{"type 0", "tab 2", "type 4"} << 4;
        QTest::newRow("convert, monitor, About") << QStringList{"type 0", "tab 2", "type 4", "tab 4"} << 4;
    }
    void closingKeepsTheTypeChosenLast() {
        QFETCH(QStringList, steps);
        QFETCH(int, saved);
        {
            MainWindow dlg(SettingsPath().toStdString());
            dlg.Create();
            for (const QString& step : steps) {
                const int n = step.section(' ', 1).toInt();
                if (step.startsWith("tab")) {
                    Click(dlg, Centre(dlg, kTabs[n - 1]));
                    continue;
                }
                Page& page = dlg.currentPage() == PageId::Convert ? static_cast<Page&>(dlg.convertPage()) : dlg.monitorPage();
                auto* type = page.findChild<QComboBox*>("typeCombo");
                QVERIFY(type);
                type->setCurrentIndex(n);
                emit type->activated(n);
            }
            Click(dlg, Centre(dlg, "closeButton"));
            QVERIFY(!dlg.isVisible());
        }
        QCOMPARE(platform::ReadIniInt(SettingsPath().toStdString(), "Settings", "type", -1), saved);
        MainWindow next(SettingsPath().toStdString());
        next.Create();
        QCOMPARE(next.convertPage().findChild<QComboBox*>("typeCombo")->currentIndex(), saved);
    }

    void pagesArePaintedWhite() {
        MainWindow dlg(SettingsPath().toStdString());
        dlg.Create();
        for (const char* tab : kTabs) {
            Click(dlg, Centre(dlg, tab));
            QImage shot = dlg.grab().toImage();
            const QRect host = Ctl(dlg, "pageHost")->geometry();
            for (QPoint p : {host.topLeft(), host.center(), host.bottomRight()})
                QCOMPARE(QColor(shot.pixel(p)), QColor(Qt::white));
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
