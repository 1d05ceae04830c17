// morapix: the desktop converter.
#include <QApplication>

#include "main_window.h"
#include "message_box.h"
#include "product.h"
#include "platform/signal_cleanup.h"
#include "session_end.h"

int main(int argc, char** argv) {
    // A stopped program removes the page images and unfinished output of the
    // conversion under way.
    platform::InstallSignalCleanup();
    QApplication app(argc, argv);
    QApplication::setApplicationName(desktop::ProductCaption);
    desktop::ApplyApplicationLook();
    desktop::InstallMessageBoxHandler();
    desktop::MainWindow window;
    // Told to end (the session ends), the program keeps its settings and
    // records first.
    desktop::SessionEnd sessionEnd(window);
    window.Run();
    return 0;
}
