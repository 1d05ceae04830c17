// "Browse For Folder": picks one folder from the folder tree and whether its
// subfolders are included. The check box starts as the settings' "subdir"; on
// OK the answer is kept in the settings ("subdir" and "openDir"), saved, and
// read from the dialog by its caller.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QFileSystemModel;
class QTreeView;

namespace desktop {

struct Settings;

class FolderPicker : public QDialog {
    Q_OBJECT
public:
    explicit FolderPicker(Settings& settings, QWidget* parent = nullptr);

    QTreeView* folderTree = nullptr;

    // The answer once accepted: the folder ("" when none was chosen) and
    // whether its subfolders are included.
    const std::string& ChosenFolder() const { return chosenFolder_; }
    bool IncludeSubfolders() const { return includeSubfolders_; }

    QFileSystemModel* FolderModel() const { return model_; }

    // The folder the tree's selection names, or "" when nothing is selected or
    // the selection is no longer an existing folder. "/" keeps its slash; any
    // other folder has none.
    std::string SelectedFolder() const;

public slots:
    void AcceptChoice();

private:
    void Initialize();

    Settings& settings_;
    std::string chosenFolder_;
    bool includeSubfolders_ = false;
    QFileSystemModel* model_ = nullptr;
    QCheckBox* subfolderCheck_ = nullptr;
};

}  // namespace desktop
