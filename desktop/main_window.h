// The main window: a borderless window drawn from pictures, with a title strip,
// its own minimise and close buttons, four picture tabs on the left and a page
// host showing one of the four pages at a time. While a conversion runs it
// refuses page changes and closing.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <string>
#include <vector>

#include "about_page.h"
#include "edition.h"
#include "monitor_page.h"
#include "convert_page.h"
#include "preferences_page.h"
#include "settings.h"

class QLabel;

namespace desktop {

// The window's pages, in the order of their tabs from the top.
enum class PageId { Convert, Monitor, Preferences, About };

// Shown when a page change or closing is refused during a conversion.
inline constexpr const char* BusyRefusalText = "Converting, don't allow this operation.";

class MainWindow : public QDialog {
    Q_OBJECT
public:
    // settingsFilePath empty: Settings.ini at its usual place (DefaultSettingsFilePath).
    explicit MainWindow(std::string settingsFilePath = {}, Edition edition = BuiltEdition());
    ~MainWindow() override;

    // Builds the window, initialises it and shows it without waiting.
    void Create();
    // Create, then runs the window until it ends; returns its result.
    int Run();

    // The pages' busy state: true while a batch or a monitoring run goes on,
    // false when it ends (a page's busyChanged).
    void SetBusy(bool busy) { busy_ = busy; }

    // A page's close request: ends the window once its event loop runs.
    // Not subject to the busy rule.
    void RequestClose();

    // Keeps what the program holds when it may end without closing (a stop
    // signal, the session's end): the shown page's controls and every run's
    // log lines, then the settings, saved once.
    void KeepRecords();

    void LayoutWindow();
    void InitTabs();
    void HideAllPages();

    PageId currentPage() const { return currentPage_; }
    bool Busy() const { return busy_; }
    ConvertPage& convertPage() { return convertPage_; }
    MonitorPage& monitorPage() { return monitorPage_; }
    PreferencesPage& preferencesPage() { return preferencesPage_; }
    AboutPage& aboutPage() { return aboutPage_; }
    Settings& settings() { return settings_; }

protected:
    void Initialize();
    void HighlightAt(const QPoint& point);
    void ClickAt(const QPoint& point);
    void PressAt(const QPoint& point);

    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    void ShowBusyRefusal();
    void SwitchToPage(PageId page);
    void DestroyPages();
    Page& PageAt(PageId page);
    bool ImageEdition() const;

    // The window's pictures and areas (made from the table in main_window.cpp).
    struct Tab {
        QWidget* area = nullptr;     // where a click switches to the page
        QRect rect;                  // the area's place in the window
        QLabel* marker = nullptr;    // beside the tab of the page shown
        QLabel* picture = nullptr;
        QLabel* hover = nullptr;     // the picture under the pointer
    };
    Tab& TabOf(PageId page) { return tabs_[static_cast<int>(page)]; }
    QLabel* titleStrip_ = nullptr;
    QLabel* leftPanel_ = nullptr;
    QLabel* rightBorder_ = nullptr;
    QLabel* bottomBorder_ = nullptr;
    QWidget* titleArea_ = nullptr;
    QLabel* minimizeButton_ = nullptr;
    QLabel* minimizeHover_ = nullptr;
    QLabel* closeButton_ = nullptr;
    QLabel* closeHover_ = nullptr;
    QLabel* caption_ = nullptr;
    QWidget* pageHost_ = nullptr;
    Tab tabs_[4];  // in PageId order
    QLabel* tiffConvertTab_ = nullptr;  // the convert tab of the TIFF-only edition
    QLabel* tiffConvertTabHover_ = nullptr;

    QRect titleRect_;
    QRect minimizeRect_;
    QRect closeRect_;
    // Loaded as the window is created; the pages show and keep it.
    Settings settings_;
    AboutPage aboutPage_;
    ConvertPage convertPage_;
    PreferencesPage preferencesPage_;
    MonitorPage monitorPage_;
    PageId currentPage_ = PageId::Convert;
    QFont captionFont_;
    bool busy_ = false;
    QIcon icon_;

    std::string settingsPathOverride_;
    Edition edition_;
    bool created_ = false;
    bool pagesDestroyed_ = false;
};

// The application-wide look: the dialog font.
void ApplyApplicationLook();

}  // namespace desktop
