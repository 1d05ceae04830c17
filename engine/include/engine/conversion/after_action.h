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

// What the caller is left to do after RunAfterConversionAction.
enum class AfterActionResult {
    Done,
    EndProgram,  // "Exit Program": the caller ends the program
};

struct AfterActionOutcome {
    AfterActionResult next = AfterActionResult::Done;
    // Why the action did not happen, naming its command and status ("Shut
    // Down failed: systemctl poweroff ended with exit status 1"); "" when it
    // did, or when there was none to run.
    std::string failure;
};

// Carries out action; folder is the run's output folder (may be empty, and may
// lack its trailing '/'). "Open Output" opens folder only when it is an
// existing local folder. "Exit Program" does nothing here and gives
// EndProgram: ending the process is the program's business. Any other value
// does nothing. A power action the system refuses ends as "Do Nothing" would,
// with its failure said.
[[nodiscard]] AfterActionOutcome RunAfterConversionAction(int action, const std::string& folder);

// True for the actions that end the user's session (Shut Down, Restart, Log
// Off): the program keeps its records before it runs them.
bool EndsSession(int action);

}  // namespace engine
