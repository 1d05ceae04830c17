// The monitor page's window: controls, settings, folder checks and the
// autostart entry. The run itself is in monitor_page_run.cpp.
#include "monitor_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>
#include <cstring>

#include "controls.h"
#include "after_conversion.h"
#include "choice_texts.h"
#include "desktop_log.h"
#include "encoder_library.h"
#include "main_window.h"
#include "dlu.h"
#include "engine/conversion/after_action.h"
#include "engine/conversion/encoder_binding.h"
#include "engine/files/naming.h"
#include "platform/autostart.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "product.h"
#include "settings.h"

namespace desktop {

namespace {

constexpr const char* kNoInputFolderText = "You must select a folder for monitoring.";
constexpr const char* kNoOutputFolderText = "You must select a output folder which the image file will be saved to.";

// Parents, names and places a widget in dialog units, and returns it with its own type so the
// caller can keep a typed pointer.
template <typename T>
T* Place(T* widget, QWidget* parent, const char* name, int x, int y, int w, int h) {
    widget->setParent(parent);
    widget->setObjectName(name);
    widget->setGeometry(DluRect(x, y, w, h));
    return widget;
}

// A folders-only, non-native dialog; it gives an empty QString on Cancel.
QString ChooseFolderWithDialog(QWidget* owner, const QString& title, const std::string& start) {
    return QFileDialog::getExistingDirectory(owner, title, QString::fromStdString(start),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

}  // namespace

// The empty path is refused before FullPath, so "" is never resolved to the current folder.
bool FolderExists(const std::string& path) { return !path.empty() && platform::IsDirectory(platform::FullPath(path)); }

namespace {

// Browse opens at the folder its field names, when it names one.
std::string BrowseStart(const QLineEdit* field) {
    const std::string text = field->text().toStdString();
    // An empty start leaves the dialog at its own default folder.
    return FolderExists(text) ? platform::FullPath(text) : std::string();
}

}  // namespace

// Services are filled with the real binding, after-conversion action and folder dialog. Binding
// happens only on the first show (InitMonitorPage), so tests can replace them before that.
MonitorPage::MonitorPage(Settings& settings, Edition edition)
    : Page("monitorPage", &settings), edition_(edition) {
    // The library is kept in encoderLibrary_ so that the entry points copied into api stay loaded;
    // false when BindEncoderOrTell gave nothing.
    services_.bindEncoder = [this](engine::EncoderApi& api) {
        encoderLibrary_ = BindEncoderOrTell();
        if (encoderLibrary_) api = encoderLibrary_->Api();
        return encoderLibrary_.has_value();
    };
    services_.afterConversion = engine::RunAfterConversionAction;
    services_.chooseFolder = [](QWidget* owner, const QString& title, const std::string& start) {
        return ChooseFolderWithDialog(owner, title, start).toStdString();
    };
    BuildControls();
    ConnectRun();
}

MonitorPage::~MonitorPage() {
    // The run ends first: its job holds a copy of encoder_, whose entry points belong to
    // encoderLibrary_, so the library must stay loaded until the thread is done.
    run_.Finish();
    ReleaseEncoder();
}

void MonitorPage::BuildControls() {
    // Group boxes and check boxes are drawn on the page's white.
    QPalette white = palette();
    // The page's white brush becomes the Window colour that group boxes and check boxes paint
    // with.
    white.setBrush(QPalette::Window, backgroundBrush_);
    setPalette(white);
    // Made in this order, so group boxes lie below the controls inside them.
    AddGroupBox(this, "inputGroup", "Input", DluRect(12, 6, 372, 54));
    AddStaticText(this, nullptr, "Input Folder:", DluRect(24, 25, 43, 8));
    inputEdit_ = Place(new QLineEdit, this, "inputEdit", 78, 24, 216, 12);
    browseInputButton_ = AddPushButton(this, "browseInputButton", "Browse...", DluRect(300, 24, 42, 14));
    auto* openInput = AddPushButton(this, "openInputButton", "Open", DluRect(348, 24, 24, 14));
    subfolderCheck_ = AddCheckBox(this, "subfolderCheck", "Include Subfolder", DluRect(78, 42, 72, 10));
    deleteCheck_ = AddCheckBox(this, "deleteSourceCheck", "Delete source file when success", DluRect(180, 42, 117, 10));
    AddGroupBox(this, "outputGroup", "Output", DluRect(12, 66, 372, 54));
    AddStaticText(this, nullptr, "Out Folder:", DluRect(24, 86, 38, 8));
    outputEdit_ = Place(new QLineEdit, this, "outputEdit", 78, 84, 216, 12);
    browseOutputButton_ = AddPushButton(this, "browseOutputButton", "Browse...", DluRect(300, 84, 43, 14));
    auto* openOutput = AddPushButton(this, "openOutputButton", "Open", DluRect(348, 84, 24, 14));
    keepCheck_ = AddCheckBox(this, "keepSubfoldersCheck", "Keep original subfolder", DluRect(78, 102, 89, 10));
    AddGroupBox(this, "settingGroup", "Setting", DluRect(12, 126, 204, 66));
    winstartCheck_ = AddCheckBox(this, "startAtLoginCheck", "Start at login", DluRect(24, 139, 77, 10));
    autorunCheck_ = AddCheckBox(this, "autoRunCheck", "Auto run at next", DluRect(24, 156, 69, 10));
    intervalCheck_ = AddCheckBox(this, "intervalCheck", "Monitoring interval", DluRect(24, 173, 75, 10));
    secondsEdit_ = Place(new QLineEdit, this, "secondsEdit", 102, 172, 36, 12);
    // Digits only, and empty is allowed; the length limit is set when the settings are loaded.
    secondsEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), secondsEdit_));
    QLabel* secondsLabel = AddStaticText(this, nullptr, "seconds", DluRect(144, 174, 27, 8));
    // The check box's text may need more room than its box had: the seconds move right.
    if (const int overlap = intervalCheck_->geometry().right() + DluX(2) - secondsEdit_->x(); overlap > 0) {
        // Example: a check box ending 6 px past the field's left edge less 2 dialog units gives an
        // overlap of 6, so both the field and its label shift 6 px right.
        secondsEdit_->move(secondsEdit_->pos() + QPoint(overlap, 0));
        secondsLabel->move(secondsLabel->pos() + QPoint(overlap, 0));
    }
    AddGroupBox(this, "imageTypeGroup", "Image Type", DluRect(222, 126, 162, 66));
    typeCombo_ = Place(new QComboBox, this, "typeCombo", 240, 156, 126, 14);
    for (const char* type : kOutputTypeTexts) typeCombo_->addItem(type);
    AddGroupBox(this, "stateGroup", "State", DluRect(12, 198, 372, 30));
    statusLine_ = AddStaticText(this, "stateLine", "Static", DluRect(24, 210, 348, 12));
    startButton_ = Place(new QToolButton, this, "startButton", 144, 234, 102, 36);
    startButton_->setText("Start");
    startButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    connect(browseInputButton_, &QPushButton::clicked, this, [this] { BrowseFolderInto(inputEdit_, "Select Input Folder"); });
    connect(openInput, &QPushButton::clicked, this, [this] { OpenFolderIn(inputEdit_); });
    connect(browseOutputButton_, &QPushButton::clicked, this, [this] { BrowseFolderInto(outputEdit_, "Select Output Folder"); });
    connect(openOutput, &QPushButton::clicked, this, [this] { OpenFolderIn(outputEdit_); });
    connect(winstartCheck_, &QCheckBox::clicked, this, &MonitorPage::ApplyStartAtLogin);
    // The seconds field is editable only while interval mode is ticked.
    connect(intervalCheck_, &QCheckBox::clicked, this, [this] { secondsEdit_->setEnabled(intervalCheck_->isChecked()); });
    connect(startButton_, &QToolButton::clicked, this, &MonitorPage::StartOrStop);
    // activated fires only on a user's choice, so setCurrentIndex in VisibilityChanged does not
    // save the type.
    connect(typeCombo_, &QComboBox::activated, this, &MonitorPage::ApplyImageType);
}

void MonitorPage::Initialize() {
    // In the TIFF-only edition the type list is never enabled, here or when a run ends.
    if (!ImageEdition()) typeCombo_->setEnabled(false);
}

void MonitorPage::VisibilityChanged(bool show) {
    // Hiding writes the controls into the settings and saves the file, but only once the page has
    // been shown and its controls loaded.
    if (!show) {
        if (shownBefore_) {
            StoreControls();
            SaveSettings(*settings_);
        }
        return;
    }
    // The first show binds the encoder and loads the controls. Every show reloads the log choice
    // and conversion settings, which other pages can change in between.
    const bool firstShow = !shownBefore_;
    if (firstShow) {
        shownBefore_ = true;
        InitMonitorPage();
    }
    logEnabled_ = settings_->recordLog == 1;
    logFolder_ = settings_->logFolder;
    LoadMonitorConversionSettings();
    const int type = imageSettings_.formatIndex;
    // A stored index outside the list shows no selection (-1) instead of a wrong type.
    typeCombo_->setCurrentIndex(type >= 0 && type < typeCombo_->count() ? type : -1);
    SetMonitorStatus("");
    // Auto run starts only on the first show, so switching back to the page never starts a second
    // run.
    if (firstShow && autorunCheck_->isChecked()) StartOrStop();
}

void MonitorPage::InitMonitorPage() {
    // A failed binding has shown its message; the program is closing, and
    // Start refuses to run without the encoder until it has.
    if (!services_.bindEncoder || !services_.bindEncoder(encoder_)) {
        emit closeRequested();
    }
    startButton_->setIcon(QIcon(kStartIcon));
    startButton_->setIconSize(QSize(32, 32));
    LoadMonitorSettings();
}

void MonitorPage::LoadMonitorSettings() {
    const Settings& s = *settings_;
    keepCheck_->setChecked(s.keepFolderStructure == 1);
    subfolderCheck_->setChecked(s.includeSubfolders == 1);
    deleteCheck_->setChecked(s.deleteSource == 1);
    autorunCheck_->setChecked(s.autoRun == 1);
    winstartCheck_->setChecked(s.startAtLogin == 1);
    intervalCheck_->setChecked(s.intervalMode == 1);
    secondsEdit_->setText(QString::fromStdString(s.intervalText));
    const std::string input = s.inputFolder;
    inputEdit_->setText(QString::fromStdString(input));
    // The stored folders are created, so a run can find them even when they were deleted.
    platform::CreateDirectoryPath(input);
    const std::string output = s.monitorOutputFolder;
    outputEdit_->setText(QString::fromStdString(output));
    platform::CreateDirectoryPath(output);
    // Three characters are typed at most; a longer value stored by hand is not
    // cut, so it is used and saved as it stands.
    secondsEdit_->setMaxLength(std::max(3, static_cast<int>(secondsEdit_->text().size())));
    secondsEdit_->setEnabled(intervalCheck_->isChecked());
}

void MonitorPage::LoadMonitorConversionSettings() {
    imageSettings_ = ImageSettingsOf(*settings_);
    // The TIFF-only edition always converts to TIFF, whatever format the settings hold.
    if (!ImageEdition()) imageSettings_.formatIndex = kTiffType;
}

void MonitorPage::StoreControls() {
    if (!shownBefore_) return;  // never shown: the controls hold nothing of the settings yet
    Settings& s = *settings_;
    s.inputFolder = inputEdit_->text().toStdString();
    s.monitorOutputFolder = outputEdit_->text().toStdString();
    s.keepFolderStructure = keepCheck_->isChecked() ? 1 : 0;
    s.includeSubfolders = subfolderCheck_->isChecked() ? 1 : 0;
    s.deleteSource = deleteCheck_->isChecked() ? 1 : 0;
    s.autoRun = autorunCheck_->isChecked() ? 1 : 0;
    s.startAtLogin = winstartCheck_->isChecked() ? 1 : 0;
    s.intervalMode = intervalCheck_->isChecked() ? 1 : 0;
    s.intervalText = secondsEdit_->text().toStdString();
    // Outside the image edition the stored format stays as it was, since the page forced TIFF only
    // in memory.
    if (ImageEdition()) s.formatIndex = typeCombo_->currentIndex();
}

void MonitorPage::Finish() {
    run_.Finish();
    ReleaseEncoder();
}

void MonitorPage::ReleaseEncoder() {
    // The entry points are cleared before the library is unloaded, so EncoderBound turns false and
    // nothing points into freed code.
    encoder_ = engine::EncoderApi{};
    encoderLibrary_.reset();
}

void MonitorPage::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Return, Enter and Escape never reach Page::keyPressEvent.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
    Page::keyPressEvent(event);
}

void MonitorPage::BrowseFolderInto(QLineEdit* field, const QString& title) {
    // Without a chooseFolder service the result is the same as Cancel: the field is left
    // unchanged.
    const std::string folder = services_.chooseFolder ? services_.chooseFolder(this, title, BrowseStart(field)) : "";
    if (!folder.empty()) field->setText(QString::fromStdString(platform::WithTrailingSlash(folder)));
}

// Only an existing local folder is opened; anything else is silently ignored.
void MonitorPage::OpenFolderIn(const QLineEdit* field) {
    const std::string folder = field->text().toStdString();
    if (FolderExists(folder)) platform::OpenLocalPath(folder);
}

void MonitorPage::ApplyStartAtLogin() {
    if (winstartCheck_->isChecked()) {
        // An empty programPath registers this program's own path.
        const std::string program = services_.programPath.empty() ? platform::ProgramPath() : services_.programPath;
        platform::WriteAutostartEntry(kAutostartFileName, ProductCaption, program);
    } else {
        platform::RemoveAutostartEntry(kAutostartFileName);
    }
}

// Called only on a user's choice in the list. The type is saved at once and also used by the next
// run.
void MonitorPage::ApplyImageType() {
    if (!ImageEdition()) return;
    const int typeIndex = typeCombo_->currentIndex();
    settings_->formatIndex = typeIndex;
    SaveSettings(*settings_);
    imageSettings_.formatIndex = typeIndex;
}

bool MonitorPage::ValidateMonitorFolders() {
    const std::string input = inputEdit_->text().toStdString();
    // Folders are checked in order and the first missing one stops the check. The input folder is
    // already taken when the output folder then fails.
    if (!FolderExists(input)) {
        platform::ShowMessage(ProductCaption, kNoInputFolderText, platform::MessageIcon::Stop);
        return false;
    }
    monitorInputFolder_ = input;
    const std::string output = outputEdit_->text().toStdString();
    if (!FolderExists(output)) {
        platform::ShowMessage(ProductCaption, kNoOutputFolderText, platform::MessageIcon::Stop);
        return false;
    }
    monitorOutputFolder_ = output;
    return true;
}

void MonitorPage::SetMonitorStatus(const char* text) {
    // A null text shows the status for an empty one.
    ShowStatus(QString::fromStdString(engine::MonitorStatusText(text ? text : "")));
}

// A text longer than the line keeps its start and the reason that follows
// its path whole: the path is shortened at its end. The whole text is the
// line's tool tip.
void MonitorPage::ShowStatus(const QString& text) {
    statusLine_->setText(FitStateLine(text, statusLine_->fontMetrics(), statusLine_->width()));
    statusLine_->setToolTip(text);
}

QString FitStateLine(const QString& text, const QFontMetrics& metrics, int width) {
    // Example: width 300, with the text before the path and the reason after it together 180 px
    // wide, gives room 120. If "/x…" fits in 120, only the path is elided to 120 px; otherwise the
    // whole text is elided at its end.
    if (metrics.horizontalAdvance(text) <= width) return text;
    // The last-failure prefix is looked for before the current-file prefix.
    for (const char* prefix : {engine::kLastFailurePrefix, engine::kCurrentPrefix}) {
        const int start = text.indexOf(QLatin1String(prefix));
        if (start < 0) continue;
        // The path runs to the reason, which follows it after ": ".
        const int pathStart = start + static_cast<int>(std::strlen(prefix));
        // Without ": " the path runs to the end of the text and the tail is empty.
        int pathEnd = text.indexOf(": ", pathStart);
        if (pathEnd < 0) pathEnd = text.size();
        const QString head = text.left(pathStart), tail = text.mid(pathEnd);
        const int room = width - metrics.horizontalAdvance(head + tail);
        // The room must hold at least a slash, one character and the ellipsis, so that a shortened
        // path still shows something.
        if (room >= metrics.horizontalAdvance(QStringLiteral("/x…"))) {
            const QString path = text.mid(pathStart, pathEnd - pathStart);
            return head + metrics.elidedText(path, Qt::ElideRight, room) + tail;
        }
        // Only the first prefix found is tried. When its head and tail leave too little room, the
        // other prefix is not tried.
        break;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace desktop
