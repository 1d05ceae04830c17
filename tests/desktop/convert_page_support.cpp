/*
 * Helpers for the convert page tests. Scratch points HOME at a fresh folder and restores the old
 * value when destroyed. OpenWindow sets the encoder path before Create runs. The remaining
 * functions add folders, read and set list rows, and write sized files.
 */
#include "convert_page_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <QItemSelectionModel>

namespace convertpage {

Scratch::Scratch() : home(dir.path + "home/"), settings(dir.path + "Settings.ini"), oldHome_(qgetenv("HOME")) {
    QDir().mkpath(QString::fromStdString(home));
    // HOME was read into oldHome_ before this replacement, so the destructor can restore it.
    qputenv("HOME", QByteArray::fromStdString(home));
}

Scratch::~Scratch() { qputenv("HOME", oldHome_); }

std::unique_ptr<desktop::MainWindow> OpenWindow(const std::string& settings, desktop::Edition edition,
                                                   const std::string& encoderPath) {
    auto dlg = std::make_unique<desktop::MainWindow>(settings, edition);
    dlg->convertPage().SetEncoderLibraryPath(encoderPath);
    dlg->Create();
    return dlg;
}

void AddFolderAndWait(desktop::ConvertPage& page, std::string& folder, bool subfolders) {
    QSignalSpy added(&page, &desktop::ConvertPage::folderAdded);
    page.AddInputFolder(folder, subfolders);
    // Waits up to 30000 ms for folderAdded; the test aborts if it never arrives.
    if (!added.wait(30000)) qFatal("the folder add never ended");
}

std::vector<std::string> Rows(desktop::ConvertPage& page) {
    std::vector<std::string> rows;
    for (int i = 0; i < List(page)->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = List(page)->topLevelItem(i);
        rows.push_back((item->text(0) + "|" + item->text(1) + "|" + item->text(2)).toStdString());
    }
    return rows;
}

std::vector<int> SelectedRows(desktop::ConvertPage& page) {
    std::vector<int> rows;
    for (int i = 0; i < List(page)->topLevelItemCount(); ++i)
        if (List(page)->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

void Select(desktop::ConvertPage& page, const std::vector<int>& rows) {
    List(page)->clearSelection();
    for (int r : rows) List(page)->topLevelItem(r)->setSelected(true);
}

void MakeFile(const std::string& path, long long size) {
    // Parent folders are made first so that open with O_CREAT can succeed.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) qFatal("cannot write %s", path.c_str());
    // ftruncate sets the length and pwrite stores 'x' at offset 0, so size 10 gives a 10-byte
    // file. A size of 0 or less leaves the file empty after O_TRUNC.
    if (size > 0 && (::ftruncate(fd, size) != 0 || ::pwrite(fd, "x", 1, 0) != 1)) qFatal("cannot size %s", path.c_str());
    ::close(fd);
}

}  // namespace convertpage
