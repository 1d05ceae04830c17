#include "after_conversion.h"

#include <cstdlib>

#include "engine/after_action.h"

namespace desktop {

void CarryOutAfterConversion(int action, const std::string& folder) {
    if (engine::RunAfterConversionAction(action, folder) == engine::AfterActionResult::EndProgram) std::_Exit(0);
}

}  // namespace desktop
