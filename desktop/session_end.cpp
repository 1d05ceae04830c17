#include "session_end.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <unistd.h>

#include "main_window.h"
#include "platform/signal_cleanup.h"

namespace desktop {

SessionEnd::SessionEnd(MainWindow& window, Ender end)
    : window_(window), end_(end ? std::move(end) : Ender([](int signal) { platform::EndForStopSignal(signal); })) {
    const int fd = platform::AnnounceStopSignals();
    if (fd >= 0) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] { StopSignalArrived(fd); });
    }
    // The session manager may ask before it ends the session (and the session
    // may go on after all): the records are kept, the program stays.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { window_.KeepRecords(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { window_.KeepRecords(); });
}

void SessionEnd::StopSignalArrived(int fd) {
    unsigned char number = 0;
    if (::read(fd, &number, 1) != 1 || number == 0) return;
    window_.KeepRecords();
    end_(number);
}

}  // namespace desktop
