#include "platform/power.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/launch.h"

namespace platform {
namespace {

PowerRequest Request(const std::vector<std::string>& argv) {
    PowerRequest request;
    for (const std::string& word : argv) request.command += (request.command.empty() ? "" : " ") + word;
    request.status = RunProgram(argv, LaunchMode::Wait);
    return request;
}

}  // namespace

PowerRequest ShutDownComputer() { return Request({"systemctl", "poweroff"}); }
PowerRequest StandByComputer() { return Request({"systemctl", "suspend"}); }
PowerRequest RestartComputer() { return Request({"systemctl", "reboot"}); }

PowerRequest LogOffUser() {
    // Outside a login session's environment the variable is missing or empty;
    // an empty argument is never passed on: "self" is loginctl's name for the
    // session that calls it, which is the program's own.
    const char* session = std::getenv("XDG_SESSION_ID");
    const std::string id = session != nullptr && *session != '\0' ? session : "self";
    return Request({"loginctl", "terminate-session", id});
}

}  // namespace platform
