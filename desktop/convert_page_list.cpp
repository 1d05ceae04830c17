// The convert page's file list: adding files, folders and dropped files,
// removing and moving rows, the context menu, the header count and the
// enabled states of the list's buttons.
#include <QAbstractButton>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidgetItem>
#include <algorithm>
#include <sys/stat.h>

#include "convert_page.h"
#include "file_filter.h"
#include "folder_listing.h"
#include "folder_picker.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "product.h"
#include "progress_list.h"
#include "settings.h"

namespace desktop {
namespace {

// Pairs of description and pattern separated by "|" and closed by "||"; the string goes through
// QtNameFilters before it reaches the dialog's setNameFilter.
constexpr const char* kAddFilter =
    "All Supported(*.pcl;*.prn;*.pxl;*.px3)|*.pcl;*.prn;*.pxl;*.px3|PCL Files (*.pcl)|*.pcl|"
    "PRN Files (*.prn)|*.prn|PXL Files (*.pxl)|*.pxl|PX3 Files (*.px3)|*.px3|All Files (*.*)|*.*||";

// Rows with any selected cell, in ascending order.
std::vector<int> SelectedRows(const ProgressList* list) {
    // selectedIndexes gives one index per selected cell, so a fully selected row in the
    // three-column list appears three times; the sort and unique reduce that to one entry per row.
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Only an Ok answer counts as yes; Cancel, or any other answer, leaves the caller doing nothing.
bool Confirmed(const char* question) {
    return platform::ShowMessage(ProductCaption, question, platform::MessageIcon::Exclamation,
                                 platform::MessageButtons::OkCancel) == platform::MessageAnswer::Ok;
}

// The listable files among paths, with their size texts.
std::vector<ListedFile> Listable(const std::vector<std::string>& paths) {
    std::vector<ListedFile> files;
    // Empty paths and paths IsListableFile rejects are dropped silently, so the result can be
    // shorter than paths or empty.
    for (const std::string& path : paths)
        if (!path.empty() && IsListableFile(path)) files.push_back({path, SizeText(path)});
    return files;
}

}  // namespace

// The rows go in at once and the last one is selected.
void ConvertPage::AppendRows(const std::vector<ListedFile>& files) {
    // An empty batch returns here, leaving the selection, focus and header as they were.
    if (files.empty()) return;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(files.size()));
    for (const ListedFile& file : files) {
        // Columns are path, size text and a "-" in the Status column.
        auto* row = new QTreeWidgetItem({QString::fromStdString(file.path), QString::fromStdString(file.sizeText), "-"});
        row->setTextAlignment(1, Qt::AlignCenter);
        row->setTextAlignment(2, Qt::AlignCenter);
        rows.append(row);
    }
    // Taken before the insert, this is the index the first new row will get, e.g. 5 when five rows
    // were already listed.
    const int first = fileList_->topLevelItemCount();
    fileList_->addTopLevelItems(rows);
    // A list that had no current row takes the first one added, as when rows
    // come one by one into a focused list.
    if (!fileList_->currentIndex().isValid())
        fileList_->selectionModel()->setCurrentIndex(fileList_->model()->index(first, 0), QItemSelectionModel::NoUpdate);
    // Selects only the last row; a current row set just above stays where it was.
    SelectListItem(fileList_->topLevelItemCount() - 1);
    // The header counts the rows as they arrive during a long add.
    RefreshHeaderCount();
}

void ConvertPage::AddInputFolder(std::string& folder, bool subfolders) {
    // folder is the caller's string and keeps the trailing slash after this returns.
    folder = platform::WithTrailingSlash(folder);
    // The whole page stays disabled while the listing runs; FolderListed turns it back on.
    setEnabled(false);
    folderListing_->Start(folder, subfolders);
}

void ConvertPage::FolderListed() {
    // Undoes the setEnabled(false) from AddInputFolder before the rows are counted.
    setEnabled(true);
    AfterAddStep();
    emit folderAdded();
}

void ConvertPage::SelectListItem(int index) {
    fileList_->setFocus();
    QTreeWidgetItem* row = fileList_->topLevelItem(index);
    // An index outside the list, e.g. -1 or the row count, clears the selection instead of
    // selecting.
    if (!row) {
        fileList_->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex at = fileList_->model()->index(index, 0);
    // ClearAndSelect with Rows replaces any earlier selection with the whole row, not just its
    // first cell.
    fileList_->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    fileList_->scrollToItem(row, QAbstractItemView::EnsureVisible);
}

void ConvertPage::EnableListButtons(int count) {
    // The three buttons share one state: any positive count enables all of them and zero disables
    // all.
    for (QAbstractButton* b : {removeButton_, upButton_, downButton_}) b->setEnabled(count > 0);
    fileList_->setFocus();
}

void ConvertPage::RefreshHeaderCount() {
    // For example, four rows give the header "PCL Files (4)".
    fileList_->headerItem()->setText(0, QString("PCL Files (%1)").arg(fileList_->topLevelItemCount()));
}

void ConvertPage::AfterAddStep() {
    const int rows = fileList_->topLevelItemCount();
    // Only ever enables: with zero rows the convert and list buttons keep whatever state they had.
    if (rows > 0) {
        convertButton_->setEnabled(true);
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
    // A cancelled dialog leaves the list and the settings untouched, but AfterAddStep below still
    // runs.
    if (dialog.exec() == QDialog::Accepted) {
        std::vector<std::string> names;
        for (const QString& name : dialog.selectedFiles()) names.push_back(name.toStdString());
        AppendRows(Listable(names));
        // The remembered folder comes from the last name chosen, even when Listable dropped that
        // file.
        if (!names.empty()) settings_->lastFileFolder = platform::SplitPath(names.back()).folder;
        SaveSettings(*settings_);
    }
    AfterAddStep();
}

void ConvertPage::AddFolder() {
    FolderPicker dialog(*settings_, this);
    std::string folder;
    if (dialog.exec() == QDialog::Accepted) folder = dialog.ChosenFolder();
    // Both a cancelled picker and an accepted one with no folder end here without starting a
    // listing.
    if (folder.empty()) {
        AfterAddStep();
        return;
    }
    AddInputFolder(folder, dialog.IncludeSubfolders());
}

void ConvertPage::OnDropFiles(const std::vector<std::string>& names) {
    // Drops are ignored during a batch or while a folder listing is still adding rows.
    if (batchRunning_ || names.empty() || folderListing_->Running()) return;
    std::vector<std::string> files;
    for (const std::string& name : names) {
        struct stat st;
        // A path stat cannot read is skipped as well.
        if (::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) files.push_back(name);  // dropped folders add nothing
    }
    AppendRows(Listable(files));
    AfterAddStep();
}

void ConvertPage::dragEnterEvent(QDragEnterEvent* event) {
    // Leaving the event unaccepted refuses the drag; one local file among the URLs is enough to
    // accept it.
    if (batchRunning_ || !event->mimeData()->hasUrls()) return;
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
    const std::vector<int> selected = SelectedRows(fileList_);
    // One selected row is removed without asking; two or more need a confirmation first.
    if (!selected.empty() && (selected.size() < 2 || Confirmed("Are you sure to delete selected item(s)?"))) {
        fileList_->RemoveRows(selected);
        if (fileList_->topLevelItemCount() > 0) {
            // Selects the row just above the first one removed, e.g. removing rows 3 and 4 selects
            // row 2; removing row 0 gives max(-1, 0) and selects the new row 0.
            SelectListItem(std::max(selected.front() - 1, 0));
            // The count of 1 only serves to enable the buttons, since one row is now selected.
            EnableListButtons(1);
        } else {
            convertButton_->setEnabled(false);
            EnableListButtons(0);
        }
    }
    RefreshHeaderCount();
}

// Every row loses its selection and focus; then the rows at indices (last to
// first) are selected and focused, so the topmost ends focused and visible.
static void MarkMovedRows(ProgressList* list, const std::vector<int>& indices) {
    QItemSelectionModel* selection = list->selectionModel();
    // clear drops both the selection and the current index, so only the rows marked below stay
    // selected.
    selection->clear();
    for (auto i = indices.rbegin(); i != indices.rend(); ++i) {
        const QModelIndex at = list->model()->index(*i, 0);
        // Each call adds a whole row to the selection and makes it current, so the last call, on
        // the topmost row, leaves that row current.
        selection->setCurrentIndex(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->scrollTo(at, QAbstractItemView::EnsureVisible);
    }
}

// Moves row from to row to, with its texts, Status and processed mark.
static void MoveRow(ProgressList* list, int from, int to) { list->insertTopLevelItem(to, list->takeTopLevelItem(from)); }

void ConvertPage::MoveSelectedUp() {
    const std::vector<int> selected = SelectedRows(fileList_);
    if (selected.empty()) return;
    // When the topmost selected row is already row 0, nothing moves at all, even rows further
    // down.
    if (selected.front() > 0) {
        std::vector<int> moved;
        // Ascending order matters: with rows 2 and 3 selected, row 2 moves to 1 first, then row 3
        // moves into 2, pushing the old row 1 down to 3.
        for (int s : selected) {
            MoveRow(fileList_, s, s - 1);
            moved.push_back(s - 1);
        }
        MarkMovedRows(fileList_, moved);
    }
    fileList_->setFocus();
}

void ConvertPage::MoveSelectedDown() {
    const int count = fileList_->topLevelItemCount();
    const std::vector<int> selected = SelectedRows(fileList_);
    if (selected.empty()) return;
    // When the lowest selected row is already the last, nothing moves.
    if (selected.back() < count - 1) {
        // Going from the bottom up keeps each move from shifting a row not yet moved; with rows 1
        // and 2 selected, row 2 goes to 3 before row 1 goes to 2.
        for (auto s = selected.rbegin(); s != selected.rend(); ++s) MoveRow(fileList_, *s, *s + 1);
        std::vector<int> moved;
        for (int s : selected) moved.push_back(s + 1);
        MarkMovedRows(fileList_, moved);
    }
    fileList_->setFocus();
}

void ConvertPage::ClearAll() {
    // The question is asked only when there are rows to clear.
    if (fileList_->topLevelItemCount() > 0 && Confirmed("Are you sure to clear all items?")) {
        fileList_->clear();
        convertButton_->setEnabled(false);
        EnableListButtons(0);
    }
    RefreshHeaderCount();
}

void ConvertPage::SelectAll() {
    const int rows = fileList_->topLevelItemCount();
    if (rows > 0) {
        // A range over column 0 only; the Rows flag widens it to every column of each row.
        const QItemSelection all(fileList_->model()->index(0, 0), fileList_->model()->index(rows - 1, 0));
        fileList_->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // With no rows this disables the list buttons.
    EnableListButtons(rows);
}

void ConvertPage::FollowListSelection() {
    // During a batch the button states are left as they are.
    if (batchRunning_) return;
    EnableListButtons(static_cast<int>(SelectedRows(fileList_).size()));
}

QMenu* ConvertPage::BuildListMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("listMenu");
    // Enabled states are fixed from the selection and row count when the menu is built.
    const bool selected = !SelectedRows(fileList_).empty();
    const bool rows = fileList_->topLevelItemCount() > 0;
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
        // An entry with no text stands for a separator.
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        // The "Del" and "Ctrl+A" are only part of the item text; no shortcut is set on the action
        // here.
        QAction* action = menu->addAction(item.text);
        action->setObjectName(item.name);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, item.handler);
    }
    return menu;
}

void ConvertPage::ShowListMenu() {
    if (batchRunning_) return;
    // The buttons follow the selection before the menu opens, as FollowListSelection does.
    EnableListButtons(static_cast<int>(SelectedRows(fileList_).size()));
    QMenu* menu = BuildListMenu();
    menu->exec(QCursor::pos());
    // The menu is rebuilt each time it opens and deleted once exec returns.
    delete menu;
}

}  // namespace desktop
