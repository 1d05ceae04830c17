// The convert page's file list: adding files, folders and dropped files,
// removing and moving rows, the context menu, the header count and the
// enabled states of the list's buttons.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include "folder_picker.h"
#include "engine/files/input_files.h"
#include "file_filter.h"
#include "convert_page.h"
#include "platform/access.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "product.h"
#include "progress_list.h"
#include "settings.h"

namespace desktop {
namespace {

constexpr const char* kAddFilter =
    "All Supported(*.pcl;*.prn;*.pxl;*.px3)|*.pcl;*.prn;*.pxl;*.px3|PCL Files (*.pcl)|*.pcl|"
    "PRN Files (*.prn)|*.prn|PXL Files (*.pxl)|*.pxl|PX3 Files (*.px3)|*.px3|All Files (*.*)|*.*||";

// Rows with any selected cell, in ascending order.
std::vector<int> SelectedRows(const ProgressList* list) {
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool Confirmed(const char* question) {
    return platform::ShowMessage(ProductCaption, question, platform::MessageIcon::Exclamation,
                                 platform::MessageButtons::OkCancel) == platform::MessageAnswer::Ok;
}

}  // namespace

bool IsSupportedPrintFile(const std::string& path) { return engine::IsSupportedInput(path); }

int FileSizeKB(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    const int kb = static_cast<int>(static_cast<double>(st.st_size) / 1024 + 0.5);
    return std::max(kb, 1);
}

void ConvertPage::AppendEntry(const std::string& path) {
    engine::FileEntry entry;
    entry.sourcePath = path;
    entry.sizeText = std::to_string(FileSizeKB(path)) + " KB";
    files.push_back(entry);
    auto* row = new QTreeWidgetItem(
        {QString::fromStdString(entry.sourcePath), QString::fromStdString(entry.sizeText), "-"});
    row->setTextAlignment(1, Qt::AlignCenter);
    row->setTextAlignment(2, Qt::AlignCenter);
    fileList->addTopLevelItem(row);
    // The header counts the rows as they arrive during a long add.
    RefreshHeaderCount();
    SelectListItem(fileList->topLevelItemCount() - 1);
}

void ConvertPage::AddFileToList(const std::string& path) {
    if (path.empty()) return;
    // Only a regular file this process can read: a pipe or device named like
    // a print file would block the page for ever.
    if (!IsSupportedPrintFile(path) || !platform::WhyNotReadableFile(platform::FullPath(path)).empty()) return;
    AppendEntry(path);
}

void ConvertPage::AddFolderFiles(std::string& folder) { AddInputFolder(folder, false); }

// Depth first: a folder's files, then each subfolder's tree in listing order.
// Linked folders are not descended into, so the walk stays inside the tree.
void ConvertPage::AddFolderTree(std::string& folder) { AddInputFolder(folder, true); }

void ConvertPage::AddInputFolder(std::string& folder, bool subfolders) {
    folder = platform::WithTrailingSlash(folder);
    engine::ForEachInputFolder(folder, subfolders, [this](const std::string& at, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            AddFileToList(at + name);
            DispatchPendingEvents();
        }
    });
}

// The page keeps painting and the main window keeps working during a long add.
void ConvertPage::DispatchPendingEvents() { QCoreApplication::processEvents(); }

void ConvertPage::SelectListItem(int index) {
    fileList->setFocus();
    QTreeWidgetItem* row = fileList->topLevelItem(index);
    if (!row) {
        fileList->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex at = fileList->model()->index(index, 0);
    fileList->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    fileList->scrollToItem(row, QAbstractItemView::EnsureVisible);
}

void ConvertPage::EnableListButtons(int count) {
    for (QAbstractButton* b : {removeButton, upButton, downButton}) b->setEnabled(count > 0);
    fileList->setFocus();
}

void ConvertPage::RefreshHeaderCount() {
    fileList->headerItem()->setText(0, QString("PCL Files (%1)").arg(fileList->topLevelItemCount()));
}

void ConvertPage::AfterAddStep() {
    const int rows = fileList->topLevelItemCount();
    if (rows > 0) {
        convertButton->setEnabled(true);
        EnableListButtons(rows);
    }
    RefreshHeaderCount();
}

void ConvertPage::AddFiles() {
    QFileDialog dialog(this, ProductCaption, QString::fromStdString(settings_->lastFileFolder));
    dialog.setObjectName("addFiles");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QtNameFilters(kAddFilter));
    if (dialog.exec() == QDialog::Accepted) {
        setEnabled(false);
        std::string last;
        for (const QString& name : dialog.selectedFiles()) {
            last = name.toStdString();
            AddFileToList(last);
            DispatchPendingEvents();
        }
        settings_->lastFileFolder = platform::SplitPath(last).folder;
        SaveSettings(*settings_);
        setEnabled(true);
    }
    AfterAddStep();
}

void ConvertPage::AddFolder() {
    FolderPicker dialog(*settings_, this);
    if (dialog.exec() == QDialog::Accepted) {
        setEnabled(false);
        std::string folder = dialog.ChosenFolder();
        if (!folder.empty()) {
            if (dialog.IncludeSubfolders())
                AddFolderTree(folder);
            else
                AddFolderFiles(folder);
        }
        setEnabled(true);
    }
    AfterAddStep();
}

void ConvertPage::OnDropFiles(const std::vector<std::string>& names) {
    if (batchRunning || names.empty()) return;
    setEnabled(false);
    for (const std::string& name : names) {
        struct stat st;
        if (::stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;  // dropped folders add nothing
        AddFileToList(name);
    }
    setEnabled(true);
    AfterAddStep();
}

void ConvertPage::dragEnterEvent(QDragEnterEvent* event) {
    if (batchRunning || !event->mimeData()->hasUrls()) return;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
}

void ConvertPage::dropEvent(QDropEvent* event) {
    std::vector<std::string> names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) names.push_back(url.toLocalFile().toStdString());
    OnDropFiles(names);
    event->acceptProposedAction();
}

void ConvertPage::RemoveSelected() {
    const std::vector<int> selected = SelectedRows(fileList);
    if (!selected.empty() && (selected.size() < 2 || Confirmed("Are you sure to delete selected item(s)?"))) {
        for (auto i = selected.rbegin(); i != selected.rend(); ++i) {
            delete fileList->takeTopLevelItem(*i);
            files.erase(files.begin() + *i);
        }
        if (fileList->topLevelItemCount() > 0) {
            SelectListItem(std::max(selected.front() - 1, 0));
            EnableListButtons(1);
        } else {
            convertButton->setEnabled(false);
            EnableListButtons(0);
        }
    }
    RefreshHeaderCount();
}

// Moves row from to row to, with its texts, Status and entry.
static void MoveRow(ProgressList* list, std::vector<engine::FileEntry>& files, int from, int to) {
    QTreeWidgetItem* row = list->takeTopLevelItem(from);
    list->insertTopLevelItem(to, row);
    engine::FileEntry entry = std::move(files[from]);
    files.erase(files.begin() + from);
    files.insert(files.begin() + to, std::move(entry));
}

// Every row loses its selection and focus; then the rows at indices (last to
// first) are selected and focused, so the topmost ends focused and visible.
static void MarkMovedRows(ProgressList* list, const std::vector<int>& indices) {
    QItemSelectionModel* selection = list->selectionModel();
    selection->clear();
    for (auto i = indices.rbegin(); i != indices.rend(); ++i) {
        const QModelIndex at = list->model()->index(*i, 0);
        selection->setCurrentIndex(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->scrollTo(at, QAbstractItemView::EnsureVisible);
    }
}

void ConvertPage::MoveSelectedUp() {
    const std::vector<int> selected = SelectedRows(fileList);
    if (selected.empty()) return;
    if (selected.front() > 0) {
        std::vector<int> moved;
        for (int s : selected) {
            MoveRow(fileList, files, s, s - 1);
            moved.push_back(s - 1);
        }
        MarkMovedRows(fileList, moved);
    }
    fileList->setFocus();
}

void ConvertPage::MoveSelectedDown() {
    const int count = fileList->topLevelItemCount();
    const std::vector<int> selected = SelectedRows(fileList);
    if (selected.empty()) return;
    if (selected.back() < count - 1) {
        for (auto s = selected.rbegin(); s != selected.rend(); ++s) MoveRow(fileList, files, *s, *s + 1);
        std::vector<int> moved;
        for (int s : selected) moved.push_back(s + 1);
        MarkMovedRows(fileList, moved);
    }
    fileList->setFocus();
}

void ConvertPage::ClearAll() {
    if (fileList->topLevelItemCount() > 0 && Confirmed("Are you sure to clear all items?")) {
        files.clear();
        fileList->clear();
        convertButton->setEnabled(false);
        EnableListButtons(0);
    }
    RefreshHeaderCount();
}

void ConvertPage::SelectAll() {
    const int rows = fileList->topLevelItemCount();
    if (rows > 0) {
        const QItemSelection all(fileList->model()->index(0, 0), fileList->model()->index(rows - 1, 0));
        fileList->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    EnableListButtons(rows);
}

void ConvertPage::FollowListSelection() {
    if (batchRunning) return;
    EnableListButtons(static_cast<int>(SelectedRows(fileList).size()));
}

QMenu* ConvertPage::BuildListMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("listMenu");
    const bool selected = !SelectedRows(fileList).empty();
    const bool rows = fileList->topLevelItemCount() > 0;
    const struct {
        const char* name;
        const char* text;
        void (ConvertPage::*handler)();
        bool enabled;
    } items[] = {
        {"addFilesAction", "Add Files(s)...", &ConvertPage::AddFiles, true},
        {"addFolderAction", "Add Folder...", &ConvertPage::AddFolder, true},
        {nullptr, nullptr, nullptr, true},
        {"removeAction", "Remove                          Del", &ConvertPage::RemoveSelected, selected},
        {"clearAllAction", "Clear All", &ConvertPage::ClearAll, rows},
        {nullptr, nullptr, nullptr, true},
        {"upAction", "Up", &ConvertPage::MoveSelectedUp, selected},
        {"downAction", "Down", &ConvertPage::MoveSelectedDown, selected},
        {nullptr, nullptr, nullptr, true},
        {"selectAllAction", "Select All                  Ctrl+A", &ConvertPage::SelectAll, rows},
    };
    for (const auto& item : items) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setObjectName(item.name);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, item.handler);
    }
    return menu;
}

void ConvertPage::ShowListMenu() {
    if (batchRunning) return;
    EnableListButtons(static_cast<int>(SelectedRows(fileList).size()));
    QMenu* menu = BuildListMenu();
    menu->exec(QCursor::pos());
    delete menu;
}

}  // namespace desktop
