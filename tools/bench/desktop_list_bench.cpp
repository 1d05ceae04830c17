// Times the convert page's list at 3 000 rows: a folder of 3 000 print files
// added through the page (total time, and the longest the window's event loop
// went without running), then Ctrl+A and Delete on all of them (the time the
// window is blocked). Drawn offscreen:
//
//   desktop_list_bench [rows]      (default 3000)
//
// Exits 1 when the window was blocked for more than 0.2 s at a time.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "convert_page.h"
#include "main_window.h"
#include "platform/message.h"
#include "progress_list.h"

using namespace desktop;

namespace {

constexpr qint64 kLongestBlockMs = 200;

// The longest gap between the ticks of a timer that asks to run every 5 ms.
class StallWatch {
public:
    StallWatch() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.restart());
        });
        since_.start();
        timer_.start();
    }
    qint64 LongestMs() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 3000;
    QTemporaryDir scratch;
    if (!scratch.isValid() || rows < 1) {
        std::fprintf(stderr, "usage: desktop_list_bench [rows]; a scratch folder is needed\n");
        return 2;
    }
    qputenv("HOME", scratch.path().toLocal8Bit());
    platform::SetMessageHandler([](const std::string&, const std::string&, platform::MessageIcon,
                                   platform::MessageButtons) { return platform::MessageAnswer::Ok; });
    const QString folder = scratch.path() + "/many";
    QDir().mkpath(folder);
    for (int i = 0; i < rows; ++i) {
        QFile file(folder + QString("/job-%1.pcl").arg(i, 5, 10, QChar('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }

    MainWindow window((scratch.path() + "/Settings.ini").toStdString());
    window.Create();
    (void)QTest::qWaitForWindowExposed(&window);
    ConvertPage& page = window.convertPage();
    auto* list = page.findChild<ProgressList*>("fileList");

    QSignalSpy added(&page, &ConvertPage::folderAdded);
    QElapsedTimer total;
    total.start();
    qint64 addStall = 0;
    {
        StallWatch watch;
        std::string path = folder.toStdString();
        page.AddInputFolder(path, false);
        if (!added.wait(120000)) {
            std::fprintf(stderr, "the folder add never ended\n");
            return 1;
        }
        addStall = watch.LongestMs();
    }
    const qint64 addMs = total.elapsed();
    if (list->topLevelItemCount() != rows) {
        std::fprintf(stderr, "%d rows in the list, %d expected\n", list->topLevelItemCount(), rows);
        return 1;
    }

    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    total.restart();
    QTest::keyClick(list, Qt::Key_Delete);
    const qint64 removeMs = total.elapsed();
    if (list->topLevelItemCount() != 0) {
        std::fprintf(stderr, "%d rows left after removing all\n", list->topLevelItemCount());
        return 1;
    }

    std::printf("folder add, %d files: %lld ms in all, window blocked at most %lld ms\n", rows,
                static_cast<long long>(addMs), static_cast<long long>(addStall));
    std::printf("removing %d rows (Ctrl+A, Delete): window blocked %lld ms\n", rows, static_cast<long long>(removeMs));
    return addStall > kLongestBlockMs || removeMs > kLongestBlockMs ? 1 : 0;
}
