/*
 * Builds the fixed-size folder dialog: a path field above a folders-only tree on a file-system
 * model rooted at "/", a subfolder check box, and OK and Cancel. A tree selection writes its path
 * into the field, and an existing folder typed into the field is shown in the tree. shownFolder_
 * names the folder the tree keeps scrolling back to while the model loads rows. Any click, wheel
 * turn, key press, scroll-bar action or selection by the user clears it. OK stores the check box
 * and the field in the settings and saves them.
 */
#include "folder_picker.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "dlu.h"
#include "platform/paths.h"
#include "settings.h"

namespace desktop {

FolderPicker::FolderPicker(Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName("folderPicker");
    setWindowTitle("Browse For Folder");
    setFixedSize(DluX(220), DluY(183));

    model_ = new QFileSystemModel(this);
    // Only folders are listed, without the "." and ".." entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath("/");

    folderTree_ = new QTreeView(this);
    folderTree_->setObjectName("folderTree");
    folderTree_->setModel(model_);
    // Column 0 holds the name, and every other model column is hidden.
    for (int column = 1; column < model_->columnCount(); ++column) folderTree_->hideColumn(column);
    folderTree_->setHeaderHidden(true);
    // The name column sizes to its contents and does not stretch, so long names scroll sideways
    // under the horizontal bar, which is always shown.
    folderTree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    folderTree_->header()->setStretchLastSection(false);
    folderTree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    folderTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    folderTree_->setDragDropMode(QAbstractItemView::NoDragDrop);
    folderTree_->setGeometry(DluRect(12, 28, 198, 116));

    pathEdit_ = new QLineEdit(this);
    pathEdit_->setObjectName("pathEdit");
    pathEdit_->setGeometry(DluRect(12, 12, 198, 12));
    setTabOrder(pathEdit_, folderTree_);

    subfolderCheck_ = new QCheckBox("Include Subfolder", this);
    subfolderCheck_->setObjectName("subfolderCheck");
    QRect checkRect = DluRect(12, 150, 72, 10);
    checkRect.setWidth(std::max(checkRect.width(), subfolderCheck_->sizeHint().width()));  // never cut the label
    subfolderCheck_->setGeometry(checkRect);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("okButton");
    ok->setGeometry(DluRect(108, 162, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancelButton");
    cancel->setGeometry(DluRect(162, 162, 50, 14));
    cancel->setAutoDefault(false);

    connect(ok, &QPushButton::clicked, this, &FolderPicker::AcceptChoice);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(folderTree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = folderTree_->selectionModel()->selectedRows();
        if (!rows.isEmpty()) pathEdit_->setText(model_->filePath(rows.first()));
    });
    connect(pathEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A partial or non-existing path leaves the tree where it is, so the tree moves only for a
        // real folder.
        if (platform::IsDirectory(text.toStdString())) ShowInTree(text);
    });

    // The model reads the folders on the way after the tree opens, and every
    // folder that comes in above the one shown pushes it down: it is brought
    // back into sight once each change has settled, until the user clicks,
    // scrolls or types in the tree or chooses a folder there.
    reshowTimer_ = new QTimer(this);
    reshowTimer_->setSingleShot(true);
    // A zero-interval single-shot timer folds the many model signals of one event-loop pass into a
    // single reshow after they have been handled.
    reshowTimer_->setInterval(0);
    connect(reshowTimer_, &QTimer::timeout, this, [this] {
        if (!shownFolder_.isEmpty()) ShowInTree(shownFolder_);
    });
    const auto reshow = [this] {
        if (!shownFolder_.isEmpty()) reshowTimer_->start();
    };
    connect(model_, &QFileSystemModel::directoryLoaded, this, reshow);
    connect(model_, &QAbstractItemModel::rowsInserted, this, reshow);
    connect(model_, &QAbstractItemModel::layoutChanged, this, reshow);
    // ShowInTree sets only the current index, with NoUpdate, so it fires no selectionChanged and
    // does not clear shownFolder_ itself.
    const auto takenOver = [this] { shownFolder_.clear(); };
    connect(folderTree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, takenOver);
    for (QScrollBar* bar : {folderTree_->verticalScrollBar(), folderTree_->horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, takenOver);
    // Both the tree and its viewport are watched, because mouse events reach the viewport while
    // keys go to the tree.
    folderTree_->installEventFilter(this);
    folderTree_->viewport()->installEventFilter(this);
    Initialize();
}

void FolderPicker::Initialize() {
    // The root and the way down to the field's folder (else the user's home
    // folder) are open; nothing is selected in the tree.
    folderTree_->expand(model_->index("/"));
    // The saved folder is used only when it is absolute and still exists. Otherwise the home
    // folder is shown and the field stays empty.
    const std::string last = settings_.lastFolder;
    const bool lastThere = !last.empty() && last[0] == '/' && platform::IsDirectory(last);
    if (lastThere) pathEdit_->setText(QString::fromStdString(last));
    ShowInTree(QString::fromStdString(lastThere ? last : platform::HomeFolder()));
    subfolderCheck_->setChecked(settings_.includeSubfolders == 1);
}

void FolderPicker::ShowInTree(const QString& folder) {
    // cleanPath drops a trailing slash and ".." parts so that the model finds the index. An
    // unknown path gives an invalid index and clears shownFolder_, which ends the reshows.
    const QModelIndex at = model_->index(QDir::cleanPath(folder));
    shownFolder_ = at.isValid() ? folder : QString();
    if (!at.isValid()) return;
    // Every ancestor, from the parent up to the root, is expanded so that the folder's row exists
    // in the tree.
    for (QModelIndex i = at.parent(); i.isValid(); i = i.parent()) folderTree_->expand(i);
    folderTree_->scrollTo(at, QAbstractItemView::PositionAtTop);
    // Shown, not chosen: the field says what OK takes.
    folderTree_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
}

bool FolderPicker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        shownFolder_.clear();
        break;
    default:
        break;
    }
    // No event is swallowed; the filter only records that the user took over.
    return QDialog::eventFilter(watched, event);
}

std::string FolderPicker::SelectedFolder() const {
    const std::string text = pathEdit_->text().toStdString();
    if (text.empty() || !platform::IsDirectory(text)) return {};
    // FullPath makes relative text absolute, and cleanPath strips a trailing slash while keeping
    // "/" as it is.
    return QDir::cleanPath(QString::fromStdString(platform::FullPath(text))).toStdString();
}

void FolderPicker::AcceptChoice() {
    includeSubfolders_ = subfolderCheck_->isChecked();
    chosenFolder_ = SelectedFolder();
    // Stored as 1 or 0, the values that Initialize reads back.
    settings_.includeSubfolders = includeSubfolders_ ? 1 : 0;
    settings_.lastFolder = chosenFolder_;
    SaveSettings(settings_);
    accept();
}

}  // namespace desktop
