// The program's end from outside: a stop signal (SIGTERM when the session
// ends, SIGHUP when its terminal goes) or the session manager asking the
// program to save. Either way the window's settings and the log records its
// runs hold are kept before the program ends.
#pragma once

#include <QObject>
#include <functional>

namespace desktop {

class MainWindow;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // How the program ends after a stop signal (a test seam): the cleanup
    // and the end the signal brings.
    using Ender = std::function<void(int signal)>;

    // Announced stop signals reach the window's thread; there the records
    // are kept and end runs.
    explicit SessionEnd(MainWindow& window, Ender end = {});

private:
    void StopSignalArrived(int fd);

    MainWindow& window_;
    Ender end_;
};

}  // namespace desktop
