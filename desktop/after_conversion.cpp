#include "after_conversion.h"

#include "engine/after_action.h"

namespace desktop {

bool CarryOutAfterConversion(int action, const std::string& folder) {
    return engine::RunAfterConversionAction(action, folder) == engine::AfterActionResult::EndProgram;
}

}  // namespace desktop
