/*
 * Carries out the step chosen for after a conversion: a power request, ending the process at once,
 * or opening the output folder when it exists.
 */
#include "engine/after_action.h"

#include <cstdlib>

#include "platform/launch.h"
#include "platform/paths.h"
#include "platform/power.h"

namespace engine {

void RunAfterConversionAction(int action, const std::string& folder) {
    switch (action) {
    case AfterShutDown: platform::ShutDownComputer(); break;
    case AfterStandBy: platform::StandByComputer(); break;
    case AfterRestart: platform::RestartComputer(); break;
    case AfterLogOff: platform::LogOffUser(); break;
    // std::_Exit ends the process at once, without destructors or exit handlers, so no break is
    // needed.
    case AfterExitProgram: std::_Exit(0);
    case AfterOpenOutput:
        if (!folder.empty() && platform::IsDirectory(folder)) platform::OpenLocalPath(folder);
        break;
    default: break;
    }
}

}  // namespace engine
