#include "engine/conversion/after_action.h"

#include "platform/launch.h"
#include "platform/paths.h"
#include "platform/power.h"

namespace engine {

AfterActionResult RunAfterConversionAction(int action, const std::string& folder) {
    switch (action) {
    case AfterShutDown: platform::ShutDownComputer(); break;
    case AfterStandBy: platform::StandByComputer(); break;
    case AfterRestart: platform::RestartComputer(); break;
    case AfterLogOff: platform::LogOffUser(); break;
    case AfterExitProgram: return AfterActionResult::EndProgram;
    case AfterOpenOutput:
        if (!folder.empty() && platform::IsDirectory(folder)) platform::OpenLocalPath(folder);
        break;
    default: break;
    }
    return AfterActionResult::Done;
}

}  // namespace engine
