// The Save As dialog of the "Ask always" existing-file policy, shared by the
// convert and monitor pages. The engine asks from a conversion worker; the
// dialog runs on the page window's thread while the worker waits.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/files/naming.h"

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
// nothing on Cancel. A name without an extension gets the filter's.
std::optional<std::string> AskSaveAs(QWidget* owner, const SaveAsDialog& dialog, const std::string& candidate,
                                     const std::string& filter, const std::string& source);

// Carries a run's "Ask always" questions from its thread to owner's thread and
// the answers back. The worker never touches the window: it posts the question
// to the application and waits for its own answer, which is nothing when owner
// is gone by the time the question is served or once Cancel has run.
class SaveAsPrompter {
public:
    // Made on owner's thread.
    SaveAsPrompter(QWidget* owner, SaveAsDialog dialog);
    ~SaveAsPrompter();

    // The engine's prompt while converting source, for any thread.
    engine::SaveAsPrompt PromptFor(std::string source) const;

    // Replaces the dialog (a test seam); before a run starts.
    void SetDialog(SaveAsDialog dialog);

    // Every waiting and every later question gets nothing, at once.
    void Cancel();
    // Questions are asked again (a new run).
    void Reopen();

    // Questions posted and not answered yet.
    int Waiting() const;

private:
    struct Channel;
    std::shared_ptr<Channel> channel_;
};

}  // namespace desktop
