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
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath("/");

    folderTree = new QTreeView(this);
    folderTree->setObjectName("folderTree");
    folderTree->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) folderTree->hideColumn(column);
    folderTree->setHeaderHidden(true);
    folderTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    folderTree->header()->setStretchLastSection(false);
    folderTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    folderTree->setSelectionMode(QAbstractItemView::SingleSelection);
    folderTree->setDragDropMode(QAbstractItemView::NoDragDrop);
    folderTree->setGeometry(DluRect(12, 28, 198, 116));

    pathEdit = new QLineEdit(this);
    pathEdit->setObjectName("pathEdit");
    pathEdit->setGeometry(DluRect(12, 12, 198, 12));
    setTabOrder(pathEdit, folderTree);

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
    connect(folderTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = folderTree->selectionModel()->selectedRows();
        if (!rows.isEmpty()) pathEdit->setText(model_->filePath(rows.first()));
    });
    connect(pathEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (platform::IsDirectory(text.toStdString())) ShowInTree(text);
    });

    // The model reads the folders on the way after the tree opens, and every
    // folder that comes in above the one shown pushes it down: it is brought
    // back into sight once each change has settled, until the user clicks,
    // scrolls or types in the tree or chooses a folder there.
    reshowTimer_ = new QTimer(this);
    reshowTimer_->setSingleShot(true);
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
    const auto takenOver = [this] { shownFolder_.clear(); };
    connect(folderTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, takenOver);
    for (QScrollBar* bar : {folderTree->verticalScrollBar(), folderTree->horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, takenOver);
    folderTree->installEventFilter(this);
    folderTree->viewport()->installEventFilter(this);
    Initialize();
}

void FolderPicker::Initialize() {
    // The root and the way down to the field's folder (else the user's home
    // folder) are open; nothing is selected in the tree.
    folderTree->expand(model_->index("/"));
    const std::string last = settings_.lastFolder;
    const bool lastThere = !last.empty() && last[0] == '/' && platform::IsDirectory(last);
    if (lastThere) pathEdit->setText(QString::fromStdString(last));
    ShowInTree(QString::fromStdString(lastThere ? last : platform::HomeFolder()));
    subfolderCheck_->setChecked(settings_.includeSubfolders == 1);
}

void FolderPicker::ShowInTree(const QString& folder) {
    const QModelIndex at = model_->index(QDir::cleanPath(folder));
    shownFolder_ = at.isValid() ? folder : QString();
    if (!at.isValid()) return;
    for (QModelIndex i = at.parent(); i.isValid(); i = i.parent()) folderTree->expand(i);
    folderTree->scrollTo(at, QAbstractItemView::PositionAtTop);
    // Shown, not chosen: the field says what OK takes.
    folderTree->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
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
    return QDialog::eventFilter(watched, event);
}

std::string FolderPicker::SelectedFolder() const {
    const std::string text = pathEdit->text().toStdString();
    if (text.empty() || !platform::IsDirectory(text)) return {};
    return QDir::cleanPath(QString::fromStdString(platform::FullPath(text))).toStdString();
}

void FolderPicker::AcceptChoice() {
    includeSubfolders_ = subfolderCheck_->isChecked();
    chosenFolder_ = SelectedFolder();
    settings_.includeSubfolders = includeSubfolders_ ? 1 : 0;
    settings_.lastFolder = chosenFolder_;
    SaveSettings(settings_);
    accept();
}

}  // namespace desktop
