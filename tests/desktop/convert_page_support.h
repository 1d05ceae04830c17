// Shared setup of the convert page tests: a scratch home folder and
// Settings.ini, a recording message box, the main window with its convert page,
// and controls found by name.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "main_window.h"
#include "convert_page.h"
#include "find_control.h"
#include "message_recorder.h"
#include "progress_list.h"
#include "test_files.h"

namespace convertpage {

using testsupport::MessageRecorder;

// A scratch HOME (so default folders land in it) with a Settings.ini path.
class Scratch {
public:
    Scratch();
    ~Scratch();
    testsupport::TempDir dir;
    std::string home;
    std::string settings;

private:
    QByteArray oldHome_;
};

using desktoptest::Ctl;
using desktoptest::Enabled;
using desktoptest::Shown;
inline QString Text(QWidget& page, const char* name) { return Ctl<QLineEdit>(page, name)->text(); }

// Opens the main window (which creates and shows the convert page).
std::unique_ptr<desktop::MainWindow> OpenWindow(const std::string& settings, desktop::Edition edition = desktop::Edition::Image,
                                                   const std::string& encoderPath = {});

// The page's file list.
inline desktop::ProgressList* List(desktop::ConvertPage& page) { return Ctl<desktop::ProgressList>(page, "fileList"); }

// Adds a folder's files as the folder dialog does, and waits until all are in.
void AddFolderAndWait(desktop::ConvertPage& page, std::string& folder, bool subfolders);

// Rows of the list as "path|size|status" texts, and the selected rows.
std::vector<std::string> Rows(desktop::ConvertPage& page);
std::vector<int> SelectedRows(desktop::ConvertPage& page);
// Selects exactly the given rows.
void Select(desktop::ConvertPage& page, const std::vector<int>& rows);

// Writes a file of the given size (sparse beyond its first byte).
void MakeFile(const std::string& path, long long size = 10);

}  // namespace convertpage
