// Message boxes of the desktop program.
#pragma once

namespace desktop {

// Routes platform::ShowMessage to QMessageBox. A message from a worker thread is
// shown by the user-interface thread while the worker waits for the answer.
void InstallMessageBoxHandler();

}  // namespace desktop
