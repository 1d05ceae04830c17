// What the pages do when a conversion run ends on its own.
#pragma once

#include <string>

namespace desktop {

// Carries out the "after" choice (engine::RunAfterConversionAction) for a
// run whose outputs went to folder. True for "Exit Program": the caller then
// asks the window to end, which saves what the pages save on closing and lets
// the runs write their logs, and the program ends with status 0.
[[nodiscard]] bool CarryOutAfterConversion(int action, const std::string& folder);

}  // namespace desktop
