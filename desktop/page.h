// A page of the main window: a child window created once inside the page host
// and afterwards only shown and hidden.
#pragma once

#include <QWidget>

namespace desktop {

struct Settings;

class Page : public QWidget {
    Q_OBJECT
public:
    // name becomes the page's objectName; settings are the ones the page
    // shows and keeps (none for a page that keeps nothing).
    explicit Page(const char* name, Settings* settings = nullptr);

    // Makes the page a hidden child of host and initialises it.
    void Create(QWidget* host);

    // Shows or hides the page. VisibilityChanged runs only when the state changes, at
    // once, whether or not the main window is on screen yet.
    void ShowPage(bool show);

    // The explicit destroy step the main window runs before it ends, while every
    // control still exists: the page ends its work and, when shown, keeps its
    // controls in the settings; with save, it saves them too. Runs once.
    void Destroy(bool save = true);

    // Keeps what the page holds when the program may end without its destroy
    // step (a stop signal, the session's end, an after-conversion action that
    // ends the session): when shown, the page's controls go into the
    // settings, and the lines its run's log holds are written out. The caller
    // saves the settings.
    void KeepRecords();

protected:
    virtual void Initialize() {}
    virtual void VisibilityChanged(bool /*show*/) {}
    // Ends the page's work before it goes.
    virtual void Finish() {}
    // Copies the page's controls into the shared settings.
    virtual void StoreControls() {}
    // Writes out the lines the page's run holds in its log.
    virtual void WriteOutRunLog() {}

signals:
    // The page's run starts (true) or has ended (false).
    void busyChanged(bool busy);
    // The program cannot go on (a failed encoder binding): the window is to end.
    void closeRequested();

protected:
    // Every page fills its client area with white.
    void paintEvent(QPaintEvent* event) override;

    Settings* const settings_;

private:
    bool destroyed_ = false;
};

// The one painting routine of the pages and the update dialog.
void PaintWhite(QWidget* widget);

}  // namespace desktop
