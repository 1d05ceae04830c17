/*
 * Carries out the step chosen for after a conversion and tells how it went: a refused power
 * request becomes a failure message, ending the program is only marked for the caller, and the
 * output folder is opened only when it exists.
 */
#include "engine/conversion/after_action.h"

#include "platform/launch.h"
#include "platform/paths.h"
#include "platform/power.h"

namespace engine {

namespace {

// Empty when accepted; a positive status reads "... ended with exit status 1", zero or less the
// not-started wording.
std::string FailureOf(const char* action, const platform::PowerRequest& request) {
    if (request.Accepted()) return std::string();
    return std::string(action) + " failed: " + request.command +
           (request.status > 0 ? " ended with exit status " + std::to_string(request.status)
                               : std::string(" could not be started or was ended by a signal"));
}

}  // namespace

AfterActionOutcome RunAfterConversionAction(int action, const std::string& folder) {
    AfterActionOutcome outcome;
    switch (action) {
    case AfterShutDown: outcome.failure = FailureOf("Shut Down", platform::ShutDownComputer()); break;
    case AfterStandBy: outcome.failure = FailureOf("Stand By", platform::StandByComputer()); break;
    case AfterRestart: outcome.failure = FailureOf("Restart", platform::RestartComputer()); break;
    case AfterLogOff: outcome.failure = FailureOf("Log Off", platform::LogOffUser()); break;
    // Only marked here; the caller ends the program.
    case AfterExitProgram: outcome.next = AfterActionResult::EndProgram; break;
    case AfterOpenOutput:
        if (!folder.empty() && platform::IsDirectory(folder)) platform::OpenLocalPath(folder);
        break;
    default: break;
    }
    return outcome;
}

bool EndsSession(int action) { return action == AfterShutDown || action == AfterRestart || action == AfterLogOff; }

}  // namespace engine
