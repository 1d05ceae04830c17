/*
 * Checks at compile time that the "after" and "exists" text lists each have one entry for every
 * engine value up to the last one. Also maps a colours text back to its depth code.
 */
#include "choice_texts.h"

#include "engine/conversion/after_action.h"
#include "engine/files/naming.h"
#include "platform/text.h"

namespace desktop {

static_assert(std::size(kAfterConversionActionTexts) == engine::AfterOpenOutput + 1);
static_assert(std::size(kExistingFilePolicyTexts) == engine::ExistingFilePolicy_CreateNewFile + 1);

int ColorDepthOfText(std::string_view colorText) {
    for (const ColorChoice& choice : kColorChoices)
        if (platform::EqualIgnoringAsciiCase(colorText, choice.text)) return choice.depthCode;
    // The first entry's code is 24.
    return kColorChoices[0].depthCode;
}

}  // namespace desktop
