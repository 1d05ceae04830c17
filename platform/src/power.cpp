#include "platform/power.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/launch.h"

namespace platform {
namespace {

bool Accepted(const std::vector<std::string>& argv) { return RunProgram(argv, LaunchMode::Wait) == 0; }

}  // namespace

bool ShutDownComputer() { return Accepted({"systemctl", "poweroff"}); }
bool StandByComputer() { return Accepted({"systemctl", "suspend"}); }
bool RestartComputer() { return Accepted({"systemctl", "reboot"}); }

bool LogOffUser() {
    const char* session = std::getenv("XDG_SESSION_ID");
    return Accepted({"loginctl", "terminate-session", session ? session : ""});
}

}  // namespace platform
