/*
 * Routes platform messages to Qt message boxes. InstallMessageBoxHandler registers a handler with
 * platform::SetMessageHandler. On the user-interface thread the handler calls ShowBox directly.
 * From any other thread it queues ShowBox to that thread and blocks until the answer is back.
 * ShowBox maps the platform icon and button set to QMessageBox ones, parents the box on
 * MessageOwner's window and maps the button pressed back to a MessageAnswer.
 */
#include "message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "platform/message.h"

namespace desktop {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

// The window a message belongs over: the active one, or else the program's
// window that is shown (a message asked for while the window is not yet active).
QWidget* MessageOwner() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    // With no active window, the first visible top-level window that is neither a tool tip nor a
    // popup owns the box; nullptr leaves it unowned.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow() && top->windowType() != Qt::ToolTip && top->windowType() != Qt::Popup)
            return top;
    return nullptr;
}

MessageAnswer ShowBox(const std::string& caption, const std::string& text, MessageIcon icon,
                      MessageButtons buttons) {
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::Stop: boxIcon = QMessageBox::Critical; break;
    case MessageIcon::Exclamation: boxIcon = QMessageBox::Warning; break;
    case MessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case MessageIcon::Question: boxIcon = QMessageBox::Question; break;
    case MessageIcon::None: break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == MessageButtons::OkCancel) standard = QMessageBox::Ok | QMessageBox::Cancel;
    if (buttons == MessageButtons::YesNo) standard = QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(boxIcon, QString::fromStdString(caption), QString::fromStdString(text), standard,
                    MessageOwner());
    switch (box.exec()) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    // Ok, and any other result not listed above, counts as Ok; in a Yes/No box it counts as No.
    default: return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

}  // namespace

void InstallMessageBoxHandler() {
    platform::SetMessageHandler([](const std::string& caption, const std::string& text, MessageIcon icon,
                                   MessageButtons buttons) {
        if (QThread::currentThread() == qApp->thread()) return ShowBox(caption, text, icon, buttons);
        MessageAnswer answer = MessageAnswer::Ok;
        QMetaObject::invokeMethod(
            qApp, [&] { answer = ShowBox(caption, text, icon, buttons); }, Qt::BlockingQueuedConnection);
        return answer;
    });
}

}  // namespace desktop
