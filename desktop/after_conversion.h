// What the pages do when a conversion run ends on its own.
#pragma once

#include <functional>
#include <string>

#include "engine/conversion/after_action.h"

namespace desktop {

class PageRun;

// Carries out an "after" choice for a run whose outputs went to folder.
using AfterActionRunner = std::function<engine::AfterActionOutcome(int action, const std::string& folder)>;

// The after-conversion step of a page's run that ended on its own, on the
// run's thread. Before an action that ends the session the page keeps its
// settings and log records. An action that failed is added to the run's log
// ("[After]: Log Off failed: loginctl ... ended with exit status 1"), written
// out, and told to the page. "Exit Program" asks the window to end, which
// saves what the pages save on closing, and the program ends with status 0.
void CarryOutAfterConversion(PageRun& run, int action, const std::string& folder,
                             const AfterActionRunner& runAction = engine::RunAfterConversionAction);

}  // namespace desktop
