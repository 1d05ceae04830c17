// Pictures of the desktop program's windows, for review by eye: the main
// window on each of its pages (the convert page with rows in several states),
// the progress list with every status, the folder browser and the update
// dialog. Drawn offscreen with sample content:
//
//   pixmora_screenshots <output-folder>
//
// The windows' settings and the folders they make go to a scratch home folder
// that is removed afterwards, never the user's own. Messages the windows show
// are printed and answered with OK.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <cstdio>
#include <string>
#include <vector>

#include "main_window.h"
#include "folder_picker.h"
#include "convert_page.h"
#include "platform/message.h"
#include "progress_list.h"
#include "settings.h"
#include "update_dialog.h"

using namespace desktop;

namespace {

bool Save(QWidget& window, const QString& folder, const QString& name) {
    if (window.grab().save(folder + "/" + name + ".png", "PNG")) return true;
    std::fprintf(stderr, "cannot write %s/%s.png\n", qPrintable(folder), qPrintable(name));
    return false;
}

void ClickTab(MainWindow& window, const char* tab) {
    QWidget* control = window.findChild<QWidget*>(tab);
    if (control) QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, control->geometry().center());
}

// Print files of a few sizes in folder, as rows of the convert page.
std::vector<std::string> SampleFiles(const QString& folder) {
    std::vector<std::string> paths;
    QDir().mkpath(folder);
    const int sizes[] = {2400, 180000, 56000, 9100000};
    for (int i = 0; i < 4; ++i) {
        const QString path = folder + QString("/invoice-%1.pcl").arg(i + 1);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.resize(sizes[i])) paths.push_back(path.toStdString());
    }
    return paths;
}

bool MainWindowPages(const QString& scratch, const QString& out) {
    MainWindow window((scratch + "/Settings.ini").toStdString());
    window.Create();
    (void)QTest::qWaitForWindowExposed(&window);
    ConvertPage& convert = window.convertPage();
    convert.OnDropFiles(SampleFiles(scratch + "/jobs"));
    const char* statuses[] = {"Completed", "42", "Failed"};
    if (auto* list = convert.findChild<ProgressList*>("fileList"))
        for (int row = 0; row < 3 && row < list->topLevelItemCount(); ++row) list->topLevelItem(row)->setText(2, statuses[row]);
    bool ok = Save(window, out, "main_window_convert");
    const std::pair<const char*, const char*> pages[] = {
        {"monitorTab", "monitor"}, {"preferencesTab", "preferences"}, {"aboutTab", "about"}};
    for (const auto& [tab, name] : pages) {
        ClickTab(window, tab);
        ok = Save(window, out, QString("main_window_") + name) && ok;
    }
    return ok;
}

bool ProgressListPicture(const QString& out) {
    ProgressList list;
    list.setHeaderLabels({"PCL Files (7)", "Size", "Status"});
    list.SetProgressColumn(2);
    list.setColumnWidth(0, 250);
    list.setColumnWidth(1, 100);
    list.setColumnWidth(2, 60);
    for (const char* status : {"-", "1", "2", "50", "100", "Completed", "Failed"})
        new QTreeWidgetItem(&list, QStringList{QString("/home/u/jobs/job-%1.pcl").arg(status), "12 KB", status});
    list.topLevelItem(3)->setSelected(true);
    list.resize(450, 200);
    list.show();
    (void)QTest::qWaitForWindowExposed(&list);
    return Save(list, out, "progress_list");
}

bool FolderBrowser(const QString& scratch, const QString& out) {
    Settings settings = Settings::Load((scratch + "/Settings.ini").toStdString());
    FolderPicker dialog(settings);
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    QTest::qWait(300);  // the folder list fills in
    return Save(dialog, out, "browse_for_folder");
}

// The update dialog as it looks when the server cannot be reached: nothing
// listens on port 9 of this machine.
bool UpdateDialogPicture(const QString& out) {
    UpdateSource source;
    source.versionFileUrl = "http://127.0.0.1:9/update/morapix.txt";
    source.limits.connectTimeout = std::chrono::milliseconds(500);
    source.limits.totalTimeout = std::chrono::milliseconds(500);
    UpdateDialog dialog(nullptr, source);
    QSignalSpy ended(&dialog, &UpdateDialog::checkEnded);
    dialog.Create();
    if (!ended.wait(10000)) {
        std::fprintf(stderr, "pixmora_screenshots: the update check did not end within 10 s\n");
        return false;
    }
    return Save(dialog, out, "update_dialog_no_server");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixmora_screenshots <output-folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir scratch;
    if (!QDir().mkpath(out) || !scratch.isValid()) {
        std::fprintf(stderr, "cannot make %s or a scratch folder\n", qPrintable(out));
        return 1;
    }
    qputenv("HOME", scratch.path().toLocal8Bit());
    platform::SetMessageHandler([](const std::string& caption, const std::string& text, platform::MessageIcon,
                                   platform::MessageButtons) {
        std::fprintf(stderr, "message: %s: %s\n", caption.c_str(), text.c_str());
        return platform::MessageAnswer::Ok;
    });
    ApplyApplicationLook();
    bool ok = MainWindowPages(scratch.path(), out);
    ok = ProgressListPicture(out) && ok;
    ok = FolderBrowser(scratch.path(), out) && ok;
    ok = UpdateDialogPicture(out) && ok;
    return ok ? 0 : 1;
}
