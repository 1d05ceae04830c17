/*
 * Routes user messages to a replaceable handler and falls back to one line on standard error.
 * SetMessageHandler swaps the handler under gMutex and returns the old one. ShowMessage copies the
 * handler under the same lock and calls it outside the lock, so a handler may set another handler
 * without deadlock.
 */
#include "platform/message.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
MessageHandler gHandler;

MessageAnswer PrintToStandardError(const std::string&, const std::string& text, MessageIcon,
                                   MessageButtons buttons) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // With no one to ask, a yes/no question is answered Yes.
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

}  // namespace

MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                          MessageButtons buttons) {
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        handler = gHandler;
    }
    if (handler) return handler(caption, text, icon, buttons);
    return PrintToStandardError(caption, text, icon, buttons);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    std::lock_guard<std::mutex> lock(gMutex);
    MessageHandler previous = std::move(gHandler);
    gHandler = std::move(handler);
    return previous;
}

}  // namespace platform
