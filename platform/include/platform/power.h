// Shutting down, suspending and restarting the computer and ending the user's
// session, through systemctl and loginctl. Nothing is elevated here: the system's
// policy decides whether the user may. Each waits for the command and says
// what became of it.
#pragma once

#include <string>

namespace platform {

struct PowerRequest {
    std::string command;  // the command run, its words joined by blanks
    int status = -1;      // its exit status; -1: it could not be started, or a signal ended it
    bool Accepted() const { return status == 0; }
};

PowerRequest ShutDownComputer();  // systemctl poweroff
PowerRequest StandByComputer();   // systemctl suspend (returns after the computer resumes)
PowerRequest RestartComputer();   // systemctl reboot
PowerRequest LogOffUser();        // loginctl terminate-session "$XDG_SESSION_ID", or "self" without one

}  // namespace platform
