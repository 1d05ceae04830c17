// The preferences page: what happens after a conversion run, what happens to an
// output file that already exists, and whether and where logs are written. It
// keeps nothing itself: it loads its four Settings.ini keys each time it is
// shown and saves them each time it is hidden and when it is destroyed.
#pragma once

#include <QBrush>

#include "page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace desktop {

class PreferencesPage : public Page {
    Q_OBJECT
public:
    PreferencesPage();

    int afterAction = 0;          // combo 1045, an engine::AfterConversionAction; -1: no selection
    int existingFilePolicy = 2;   // combo 1046, an ExistingFilePolicy; -1: no selection
    int recordLog = 0;            // check box 1042
    QBrush whiteBrush{Qt::white};

public slots:
    void BrowseLogFolder();
    void ApplyRecordLog();

protected:
    void Initialize() override;
    void VisibilityChanged(bool show) override;
    void SaveOnClose() override;

private:
    void BuildControls();
    void LoadPreferences();
    void SavePreferences();
    // true: controls into members; false: members into controls.
    void UpdateData(bool saveAndValidate);
    void EnableLogFolder(bool enable);

    QComboBox* afterCombo_ = nullptr;
    QComboBox* existsCombo_ = nullptr;
    QCheckBox* recordLogCheck_ = nullptr;
    QLineEdit* logFolderEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
};

}  // namespace desktop
