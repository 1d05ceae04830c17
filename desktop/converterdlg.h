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

#include "about.h"
#include "edition.h"
#include "directory.h"
#include "maindlg.h"
#include "ppre.h"

class QLabel;

namespace desktop {

// Sent by the page workers: 1 when a batch or a monitoring run starts, 0 when it ends.
inline constexpr int WM_CONVERT_BUSY = 2026;

// Shown when a page change or closing is refused during a conversion.
inline constexpr const char* BusyRefusalText = "Converting, don't allow this operation.";

class CConverterDlg : public QDialog {
    Q_OBJECT
public:
    // settingsFilePath empty: Settings.ini at its usual place (DefaultSettingsFilePath).
    explicit CConverterDlg(std::string settingsFilePath = {}, std::string editionKey = EditionKey);
    ~CConverterDlg() override;

    // Builds the window, initialises it and shows it without waiting.
    void Create();
    // Create, then runs the window until it ends; returns its result.
    int DoModal();

    // WM_CONVERT_BUSY: stores wParam in busy and returns 1. Call it on the
    // window's thread; workers use SendConvertBusy.
    int OnConvertBusy(int wParam);
    // WM_CONVERT_BUSY from any thread: a worker waits while the window's thread
    // runs OnConvertBusy.
    int SendConvertBusy(int wParam);

    // A page's close request (WM_CLOSE): ends the window once its event loop runs.
    // Not subject to the busy rule.
    void RequestClose();

    void LayoutWindow();
    void InitTabs();
    void HideAllPages();

    int CurrentPage() const { return currentPage; }
    int Busy() const { return busy; }
    CMaindlg& ConvertPage() { return convertPage; }
    CDirectory& MonitorPage() { return monitorPage; }
    CPPre& PreferencesPage() { return preferencesPage; }
    CAbout& AboutPage() { return aboutPage; }

protected:
    void OnInitDialog();
    void OnMouseMove(const QPoint& point);
    void OnLButtonUp(const QPoint& point);
    void OnLButtonDown(const QPoint& point);
    void OnOK();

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
    QWidget* Control(int id) const;
    void ShowControl(int id, bool show);
    void ShowBusyRefusal();
    void SwitchToPage(int page);
    void ShowPageNumber(int page);
    void DestroyPages();
    CPage& Page(int page);
    bool ImageEdition() const;

    QRect titleRect;
    QRect minimizeRect;
    QRect closeRect;
    QRect tabRects[4];
    CAbout aboutPage;
    CMaindlg convertPage;
    CPPre preferencesPage;
    CDirectory monitorPage;
    int currentPage = 1;
    QFont captionFont;
    int busy = 0;
    QIcon icon;

    std::string settingsPathOverride_;
    std::string editionKey_;
    bool created_ = false;
    bool pagesDestroyed_ = false;
    // Pages in the order they were last shown, the latest at the back.
    std::vector<int> shownOrder_;
};

}  // namespace desktop
