// "Browse For Folder": picks one folder from the folder tree, or typed in its
// path field, and whether its subfolders are included. The field starts with
// the folder chosen last time ("openDir") when it is still there, and the tree
// opens at the field's folder; choosing in the tree fills the field, and a
// folder typed there is shown in the tree. The check box starts as the
// settings' "subdir"; on OK the answer is kept in the settings ("subdir" and
// "openDir"), saved, and read from the dialog by its caller.
#pragma once

#include <QDialog>
#include <QString>
#include <string>

class QCheckBox;
class QFileSystemModel;
class QLineEdit;
class QTimer;
class QTreeView;

namespace desktop {

struct Settings;

class FolderPicker : public QDialog {
    Q_OBJECT
public:
    explicit FolderPicker(Settings& settings, QWidget* parent = nullptr);

    // The answer once accepted: the folder ("" when none was chosen) and
    // whether its subfolders are included.
    const std::string& ChosenFolder() const { return chosenFolder_; }
    bool IncludeSubfolders() const { return includeSubfolders_; }

    QFileSystemModel* FolderModel() const { return model_; }

    // The folder the path field names, or "" when it is empty or names no
    // existing folder. "/" keeps its slash; any other folder has none.
    std::string SelectedFolder() const;

public slots:
    void AcceptChoice();

private:
    void Initialize();
    // Opens the tree down to folder and shows it there, again as the tree
    // fills in, until the user takes the tree over.
    void ShowInTree(const QString& folder);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Settings& settings_;
    QTreeView* folderTree_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    std::string chosenFolder_;
    bool includeSubfolders_ = false;
    QFileSystemModel* model_ = nullptr;
    QCheckBox* subfolderCheck_ = nullptr;
    QString shownFolder_;  // the folder the tree keeps in sight; "" once the user takes over
    QTimer* reshowTimer_ = nullptr;
};

}  // namespace desktop
