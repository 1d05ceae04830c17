// The Save As dialog of the "Ask always" existing-file policy, shared by the
// convert and monitor pages. The engine asks from a conversion worker; the
// dialog runs on the page window's thread while the worker waits.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "engine/naming.h"

class QFileDialog;

namespace desktop {

// The dialog on the window's thread: the name chosen, or nothing on Cancel.
// Pages hold one as a test seam; empty means MakeSaveAsDialog's dialog.
using SaveAsDialog =
    std::function<std::optional<std::string>(const std::string& candidate, const std::string& filter)>;

// The dialog's filter for an output format, as "description|pattern||"
// ("PNG File(*.png)|*.png||"); "" for an unknown format.
std::string SaveAsFilter(RendixFormat format);

// A save dialog owned by owner, starting at the taken name with the format's
// filter: new names may be typed, replacing an existing file asks first.
QFileDialog* MakeSaveAsDialog(QWidget* owner, const std::string& candidate, const std::string& filter);

// Asks for the name to write instead of the taken candidate, on owner's
// thread, until the answer is not the print file being converted (source);
// nothing on Cancel.
std::optional<std::string> AskSaveAs(QWidget* owner, const SaveAsDialog& dialog, const std::string& candidate,
                                     const std::string& filter, const std::string& source);

// The engine's prompt while converting source: from any thread it asks on
// owner's thread and waits for the answer; nothing once owner is gone.
engine::SaveAsPrompt SaveAsPromptFor(QWidget* owner, SaveAsDialog dialog, std::string source);

}  // namespace desktop
