#include "folder_picker.h"

#include <QCheckBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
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
    folderTree->setGeometry(DluRect(12, 12, 198, 132));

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
    Initialize();
}

void FolderPicker::Initialize() {
    // The root and the way down to the user's home folder are open; nothing is
    // selected, and last time's folder is not chosen again.
    QModelIndex root = model_->index("/");
    folderTree->expand(root);
    for (QModelIndex i = model_->index(QString::fromStdString(platform::HomeFolder())); i.isValid() && i != root;
         i = i.parent())
        folderTree->expand(i.parent());
    subfolderCheck_->setChecked(settings_.includeSubfolders == 1);
}

std::string FolderPicker::SelectedFolder() const {
    const QModelIndexList rows = folderTree->selectionModel()->selectedRows();
    if (rows.isEmpty()) return {};
    std::string path = model_->filePath(rows.first()).toStdString();
    return platform::IsDirectory(path) ? path : std::string();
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
