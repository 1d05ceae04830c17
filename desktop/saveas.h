// The Save As dialog of the "Ask always" existing-file policy, asked from a
// conversion worker: the dialog runs on the window's thread while the worker
// waits for the answer.
#pragma once

#include <QWidget>

#include "engine/naming.h"

namespace desktop {

// A prompt that shows a Save As dialog owned by owner, starting at the taken
// name, with the format's filter; nothing on Cancel.
engine::SaveAsPrompt SaveAsPromptFor(QWidget* owner);

}  // namespace desktop
