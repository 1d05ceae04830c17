/*
 * Turns a window into the engine's Save As prompt. The returned callable holds the window in a
 * QPointer and gives nothing once the window is gone. Otherwise it shows a modal save dialog on
 * the window's thread while the calling thread waits for the answer.
 */
#include "saveas.h"

#include <QFileDialog>
#include <QPointer>
#include <QThread>

#include "filefilter.h"

namespace desktop {

namespace {

std::optional<std::string> AskOnWindowThread(QWidget* owner, const std::string& candidate, const std::string& filter) {
    QFileDialog dialog(owner, "Save As", QString::fromStdString(candidate));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QString::fromStdString(candidate));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QtNameFilters(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace

engine::SaveAsPrompt SaveAsPromptFor(QWidget* owner) {
    QPointer<QWidget> guarded(owner);
    return [guarded](const std::string& candidate, const std::string& filter) -> std::optional<std::string> {
        if (!guarded) return std::nullopt;
        // A blocking queued call to the caller's own thread would deadlock, so on the window's
        // thread the dialog runs directly.
        if (QThread::currentThread() == guarded->thread()) return AskOnWindowThread(guarded, candidate, filter);
        std::optional<std::string> answer;
        // The call returns only after the lambda has run, so capturing answer and the strings by
        // reference holds.
        QMetaObject::invokeMethod(
            guarded, [&] { answer = AskOnWindowThread(guarded, candidate, filter); }, Qt::BlockingQueuedConnection);
        return answer;
    };
}

}  // namespace desktop
