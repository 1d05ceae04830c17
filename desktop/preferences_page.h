// The preferences page: what happens after a conversion run, what happens to an
// output file that already exists, and whether and where logs are written. It
// keeps nothing itself: it shows its four settings each time it is shown and
// saves them each time it is hidden and when it is destroyed.
#pragma once

#include <QBrush>

#include "page.h"
#include "settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace desktop {

class PreferencesPage : public Page {
    Q_OBJECT
public:
    explicit PreferencesPage(Settings& settings);

public slots:
    void BrowseLogFolder();
    void ApplyRecordLog();

protected:
    void Initialize() override;
    void VisibilityChanged(bool show) override;
    void StoreControls() override;

private:
    void BuildControls();
    void ShowSettings();
    void EnableLogFolder(bool enable);

    QComboBox* afterCombo_ = nullptr;
    QComboBox* existsCombo_ = nullptr;
    QCheckBox* recordLogCheck_ = nullptr;
    QLineEdit* logFolderEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
};

}  // namespace desktop
