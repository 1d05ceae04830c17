// "Browse For Folder": picks one folder from the folder tree and whether its
// subfolders are included. The answer goes back through Settings.ini: on OK the
// check box is written to "subdir" and the folder to "openDir".
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QFileSystemModel;
class QTreeView;

namespace desktop {

class FolderPicker : public QDialog {
    Q_OBJECT
public:
    // settingsPath: the Settings.ini the dialog reads and writes its two keys in.
    explicit FolderPicker(std::string settingsPath, QWidget* parent = nullptr);

    std::string settingsPath;
    int includeSubfolders = 0;
    QTreeView* folderTree = nullptr;

    QFileSystemModel* FolderModel() const { return model_; }

    // The folder the tree's selection names, or "" when nothing is selected or
    // the selection is no longer an existing folder. "/" keeps its slash; any
    // other folder has none.
    std::string SelectedFolder() const;

public slots:
    void AcceptChoice();

private:
    void Initialize();
    void UpdateData(bool saveAndValidate);

    QFileSystemModel* model_ = nullptr;
    QCheckBox* subfolderCheck_ = nullptr;
};

}  // namespace desktop
