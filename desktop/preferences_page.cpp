#include "preferences_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "controls.h"
#include "choice_texts.h"
#include "dlu.h"
#include "engine/conversion/after_action.h"
#include "engine/files/naming.h"
#include "platform/paths.h"
#include "settings.h"

namespace desktop {
namespace {

template <size_t N>
QComboBox* AddCombo(QWidget* page, const char* name, const char* const (&items)[N], int x, int y, int w) {
    auto* combo = new QComboBox(page);
    combo->setObjectName(name);
    for (const char* item : items) combo->addItem(item);
    combo->setGeometry(DluX(x), DluY(y), DluX(w), combo->sizeHint().height());
    return combo;
}

}  // namespace

PreferencesPage::PreferencesPage(Settings& settings) : Page("preferencesPage", &settings) {
    resize(DluX(396), DluY(276));
    BuildControls();
}

// Controls in the order they are made, so later ones lie above earlier ones: the check
// box stands on the top line of the untitled group box as its title.
void PreferencesPage::BuildControls() {
    QLabel* afterLabel = AddStaticText(this, nullptr, "After Conversion:", DluRect(24, 26, 58, 8));
    AddGroupBox(this, "afterGroup", "After Conversion", DluRect(12, 6, 372, 40));
    AddGroupBox(this, "existingFileGroup", "Existing File", DluRect(12, 54, 372, 40));
    QGroupBox* logGroup = AddGroupBox(this, "logGroup", "", DluRect(12, 102, 372, 40));
    QLabel* existsLabel = AddStaticText(this, nullptr, "If output file exists:", DluRect(24, 74, 64, 8));

    recordLogCheck_ = new QCheckBox("Record Log", this);
    recordLogCheck_->setObjectName("recordLogCheck");
    QRect checkRect = DluRect(18, 102, 52, 10);
    checkRect.setWidth(std::max(checkRect.width(), recordLogCheck_->sizeHint().width()));  // never cut the label
    checkRect.moveTop(logGroup->y() + kGroupFrameTop - checkRect.height() / 2);
    recordLogCheck_->setGeometry(checkRect);
    recordLogCheck_->setAutoFillBackground(true);  // white behind the label hides the frame line
    QPalette palette = recordLogCheck_->palette();
    palette.setBrush(QPalette::Window, Qt::white);
    recordLogCheck_->setPalette(palette);

    logFolderEdit_ = new QLineEdit(this);
    logFolderEdit_->setObjectName("logFolderEdit");
    logFolderEdit_->setGeometry(DluX(24), DluY(120), DluX(318), std::max(DluY(12), logFolderEdit_->sizeHint().height()));
    browseButton_ = AddPushButton(this, "browseLogFolderButton", "...", DluRect(348, 120, 26, 14));
    browseButton_->setAutoDefault(false);
    EnableLogFolder(false);

    afterCombo_ = AddCombo(this, "afterCombo", kAfterConversionActionTexts, 96, 24, 186);
    existsCombo_ = AddCombo(this, "existingFileCombo", kExistingFilePolicyTexts, 96, 72, 186);
    KeepLeftOf(afterLabel, afterCombo_);
    KeepLeftOf(existsLabel, existsCombo_);

    connect(browseButton_, &QPushButton::clicked, this, &PreferencesPage::BrowseLogFolder);
    connect(recordLogCheck_, &QCheckBox::clicked, this, &PreferencesPage::ApplyRecordLog);
}

void PreferencesPage::EnableLogFolder(bool enable) {
    logFolderEdit_->setEnabled(enable);
    browseButton_->setEnabled(enable);
}

// An index a combo does not list leaves it without a selection.
void PreferencesPage::ShowSettings() {
    const Settings& s = *settings_;
    afterCombo_->setCurrentIndex(s.afterAction >= 0 && s.afterAction < afterCombo_->count() ? s.afterAction : -1);
    existsCombo_->setCurrentIndex(
        s.existingFilePolicy >= 0 && s.existingFilePolicy < existsCombo_->count() ? s.existingFilePolicy : -1);
    recordLogCheck_->setChecked(s.recordLog == 1);
    // An empty folder stands for the folder logs are written beside the program.
    logFolderEdit_->setText(QString::fromStdString(LogFolderOrDefault(s.logFolder)));
    EnableLogFolder(recordLogCheck_->isChecked());
}

// The folder is kept whether or not logging is on, and never shortened.
void PreferencesPage::StoreControls() {
    Settings& s = *settings_;
    s.afterAction = afterCombo_->currentIndex();
    s.existingFilePolicy = existsCombo_->currentIndex();
    s.recordLog = recordLogCheck_->isChecked() ? 1 : 0;
    s.logFolder = logFolderEdit_->text().toStdString();
}

void PreferencesPage::ApplyRecordLog() { EnableLogFolder(recordLogCheck_->isChecked()); }

// The chosen folder is shown as the file dialog gives it: "/" keeps its slash,
// other folders have none. Cancel changes nothing.
void PreferencesPage::BrowseLogFolder() {
    QFileDialog dialog(this, "Select Log Folder");
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    const std::string current = logFolderEdit_->text().toStdString();
    dialog.setDirectory(QString::fromStdString(platform::IsDirectory(current) ? current : platform::HomeFolder()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString folder = dialog.selectedFiles().first();
    if (!folder.isEmpty()) logFolderEdit_->setText(folder);
}

void PreferencesPage::Initialize() { ShowSettings(); }

void PreferencesPage::VisibilityChanged(bool show) {
    if (show) {
        ShowSettings();
        return;
    }
    StoreControls();
    SaveSettings(*settings_);
}

}  // namespace desktop
