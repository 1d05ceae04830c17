// The monitor page: watches an input folder and converts every print file
// that lands in it, once or in passes until stopped, on a worker thread.
#pragma once

#include <QBrush>
#include <QFontMetrics>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "after_conversion.h"
#include "edition.h"
#include "engine/conversion/convert.h"
#include "engine/conversion/encoder_api.h"
#include "engine/conversion/encoder_binding.h"
#include "engine/conversion/log.h"
#include "engine/conversion/monitor.h"
#include "engine/conversion/records.h"
#include "page.h"
#include "page_run.h"
#include "save_as.h"
#include "settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace desktop {

class MainWindow;

// True when path names an existing folder (relative to the current folder
// when not absolute). Never changes the process's current folder.
bool FolderExists(const std::string& path);

// The State line's text for a line width px wide in metrics: the text, or
// when it is longer, its path shortened at its end so that what comes before
// it and the reason after it stay whole (the text's end is cut only when even
// they do not fit).
QString FitStateLine(const QString& text, const QFontMetrics& metrics, int width);

// Name and file of the login autostart entry of "Start at login".
inline constexpr const char* kAutostartFileName = "pixmora-converter.desktop";

class MonitorPage : public Page {
    Q_OBJECT
public:
    explicit MonitorPage(Settings& settings, Edition edition = BuiltEdition());
    ~MonitorPage() override;

    // What the page converts with; tests replace the parts before the first show.
    struct Services {
        std::function<bool(engine::EncoderApi&)> bindEncoder;
        engine::InterpreterEntry interpreter;  // empty: the interpreter process
        std::string tempFolder;  // "" = the user's temporary folder
        // The after-conversion action of a single run (key "after" and the output folder).
        AfterActionRunner afterConversion;
        // The program to start at login ("" = this program).
        std::string programPath;
        // The folder-browse dialog, opened at start (the folder in the field
        // browsed for; "" when that names no folder): the chosen folder, "" on Cancel.
        std::function<std::string(QWidget* owner, const QString& title, const std::string& start)> chooseFolder;
        // A file changed less than this long ago is left for the next pass (interval mode).
        int quietSeconds = 2;
        // The "Ask always" dialog (see SaveAsDialog). Empty: the save dialog.
        SaveAsDialog saveAsDialog;
        // Starts the run's thread.
        WorkerStarter startWorker;
    };
    Services& ServicesForRun() { return services_; }

    // True when both folders exist (they are taken for the run); otherwise
    // the first that does not is named in a message.
    bool ValidateMonitorFolders();

    // Read-only views for the main window and tests.
    bool MonitorRunning() const { return monitorRunning_; }
    const engine::ConversionSettings& ImageSettings() const { return imageSettings_; }
    const std::string& MonitorInputFolder() const { return monitorInputFolder_; }
    const std::string& MonitorOutputFolder() const { return monitorOutputFolder_; }
    int IntervalSeconds() const { return intervalSeconds_; }
    bool EncoderBound() const { return encoder_.IsBound(); }

protected:
    void Initialize() override;
    void VisibilityChanged(bool show) override;
    void Finish() override;
    void StoreControls() override;
    void WriteOutRunLog() override { run_.WriteOutLog(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitMonitorPage();
    void LoadMonitorSettings();
    void LoadMonitorConversionSettings();
    void EnableMonitorControls(bool enable);
    void SetMonitorStatus(const char* text);

    // Browse: the folder dialog, opened at the folder field names; the
    // folder chosen goes into field with its trailing slash.
    void BrowseFolderInto(QLineEdit* field, const QString& title);
    // Open: the folder field names, when it is an existing local folder.
    void OpenFolderIn(const QLineEdit* field);
    void ApplyStartAtLogin();
    void StartOrStop();
    void ApplyImageType();

    void BuildControls();
    bool ImageEdition() const { return edition_ == Edition::Image; }
    void ReleaseEncoder();
    void ShowStatus(const QString& text);  // the status line's whole text
    void ConnectRun();

    QBrush backgroundBrush_{Qt::white};
    bool logEnabled_ = false;
    std::string logFolder_;
    bool shownBefore_ = false;
    bool monitorRunning_ = false;
    std::string monitorInputFolder_;
    std::string monitorOutputFolder_;
    int intervalSeconds_ = 5;
    engine::ConversionSettings imageSettings_;
    engine::EncoderApi encoder_;                          // entry points of the bound library
    std::optional<engine::EncoderLibrary> encoderLibrary_;  // the library itself, when loaded

    QLineEdit* inputEdit_ = nullptr;
    QLineEdit* outputEdit_ = nullptr;
    QLineEdit* secondsEdit_ = nullptr;
    QPushButton* browseInputButton_ = nullptr;
    QPushButton* browseOutputButton_ = nullptr;
    QCheckBox* subfolderCheck_ = nullptr;
    QCheckBox* deleteCheck_ = nullptr;
    QCheckBox* keepCheck_ = nullptr;
    QCheckBox* winstartCheck_ = nullptr;
    QCheckBox* autorunCheck_ = nullptr;
    QCheckBox* intervalCheck_ = nullptr;
    QComboBox* typeCombo_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QToolButton* startButton_ = nullptr;

    Edition edition_;
    Services services_;
    PageRun run_{this};
};

}  // namespace desktop
