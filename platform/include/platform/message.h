// User-facing messages. The command-line program prints them on standard
// error; the desktop program installs a handler that shows a message box.
// Tests install a recording handler.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class MessageIcon { None, Stop, Exclamation, Information, Question };

// Buttons and answers of a message box, as far as the programs use them.
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

using MessageHandler = std::function<MessageAnswer(const std::string& caption, const std::string& text,
                                                   MessageIcon icon, MessageButtons buttons)>;

// Shows a message through the installed handler. The default handler writes
// the text as one line to standard error and answers Ok (or Yes).
MessageAnswer ShowMessage(const std::string& caption, const std::string& text,
                          MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok);

// Installs a handler; an empty function restores the default. Returns the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace platform
