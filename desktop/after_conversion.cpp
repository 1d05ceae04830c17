#include "after_conversion.h"

#include "engine/conversion/after_action.h"

namespace desktop {

bool CarryOutAfterConversion(int action, const std::string& folder) {
    return engine::RunAfterConversionAction(action, folder) == engine::AfterActionResult::EndProgram;
}

}  // namespace desktop
