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
    // Outside a login session's environment the variable is missing or empty;
    // an empty argument is never passed on: "self" is loginctl's name for the
    // session that calls it, which is the program's own.
    const char* session = std::getenv("XDG_SESSION_ID");
    const std::string id = session != nullptr && *session != '\0' ? session : "self";
    return Accepted({"loginctl", "terminate-session", id});
}

}  // namespace platform
