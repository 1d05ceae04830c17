// What happens when a desktop conversion run ends on its own: the user's
// choice of Settings.ini key "after".
#pragma once

#include <string>

namespace engine {

// The values of "after", in the order the preferences page lists them.
enum AfterConversionAction : int {
    AfterDoNothing = 0,
    AfterShutDown = 1,
    AfterStandBy = 2,
    AfterRestart = 3,
    AfterLogOff = 4,
    AfterExitProgram = 5,
    AfterOpenOutput = 6,
};

// The preferences page's text of each value, indexed by value.
inline constexpr const char* kAfterConversionActionTexts[] = {
    "Do Nothing", "Shut Down", "Stand By", "Restart", "Log Off", "Exit Program", "Open Output",
};

// Carries out action; folder is the run's output folder (may be empty, and may
// lack its trailing '/'). "Exit Program" ends the process at once with status 0
// (no destructors, no exit handlers, nothing saved), so callers write their log
// first. "Open Output" opens folder only when it is an existing local folder.
// Any other value does nothing. No failure is reported.
void RunAfterConversionAction(int action, const std::string& folder);

}  // namespace engine
