// A page of the main window: a child window created once inside the page host
// and afterwards only shown and hidden.
#pragma once

#include <QWidget>
#include <functional>
#include <thread>

namespace desktop {

struct Settings;

class Page : public QWidget {
    Q_OBJECT
public:
    // dialogId becomes the page's objectName; settings are the ones the page
    // shows and keeps (none for a page that keeps nothing).
    explicit Page(const char* dialogId, Settings* settings = nullptr);

    // Makes the page a hidden child of host and initialises it.
    void Create(QWidget* host);

    // Shows or hides the page. VisibilityChanged runs only when the state changes, at
    // once, whether or not the main window is on screen yet.
    void ShowPage(bool show);

    // The explicit destroy step the main window runs before it ends, while every
    // control still exists: the page ends its work and, when shown, keeps its
    // controls in the settings; with save, it saves them too. Runs once.
    void Destroy(bool save = true);

protected:
    virtual void Initialize() {}
    virtual void VisibilityChanged(bool /*show*/) {}
    // Ends the page's work before it goes.
    virtual void Finish() {}
    // Copies the page's controls into the shared settings.
    virtual void StoreControls() {}

    // Runs fn on the page's (the window's) thread; called from a worker, it
    // waits until fn is done.
    void OnWindowThread(const std::function<void()>& fn);

    // Every page fills its client area with white.
    void paintEvent(QPaintEvent* event) override;

    Settings* const settings_;

private:
    bool destroyed_ = false;
};

// How a page starts its worker thread (a test seam). Empty: a new std::thread.
using WorkerStarter = std::function<std::thread(std::function<void()> run)>;

// Starts run on thread through start; false when no thread could be started
// (thread is then left as it was).
bool StartWorker(const WorkerStarter& start, std::function<void()> run, std::thread& thread);

// The one painting routine of the pages and the update dialog.
void PaintWhite(QWidget* widget);

// Runs fn on owner's thread: at once when called there, otherwise queued to
// it while the caller waits (a call dropped because owner went away releases
// the wait).
void RunOnThreadOf(QObject* owner, const std::function<void()>& fn);

}  // namespace desktop
