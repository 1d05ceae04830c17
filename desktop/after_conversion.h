// What the pages do when a conversion run ends on its own.
#pragma once

#include <string>

namespace desktop {

// Carries out the "after" choice (engine::RunAfterConversionAction) for a
// run whose outputs went to folder. "Exit Program" ends the process at once
// with status 0: no destructors, no exit handlers, nothing saved, so callers
// write their log first.
void CarryOutAfterConversion(int action, const std::string& folder);

}  // namespace desktop
