// Shutting down, suspending and restarting the computer and ending the user's
// session, through systemctl and loginctl. Nothing is elevated here: the system's
// policy decides whether the user may. Each waits for the command and returns
// true when it accepted the request.
#pragma once

namespace platform {

bool ShutDownComputer();  // systemctl poweroff
bool StandByComputer();   // systemctl suspend (returns after the computer resumes)
bool RestartComputer();   // systemctl reboot
bool LogOffUser();        // loginctl terminate-session "$XDG_SESSION_ID", or "self" without one

}  // namespace platform
