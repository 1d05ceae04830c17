// Records every message shown through platform::ShowMessage while it lives,
// answering each with Ok, and puts the previous handler back when it goes.
#pragma once

#include <string>
#include <vector>

#include "platform/message.h"

namespace testsupport {

class MessageRecorder {
public:
    struct Shown {
        std::string caption, text;
        platform::MessageIcon icon;
        platform::MessageButtons buttons;
        // "caption: text", the form most checks compare.
        std::string Line() const { return caption + ": " + text; }
    };

    MessageRecorder() {
        previous_ = platform::SetMessageHandler([this](const std::string& caption, const std::string& text,
                                                       platform::MessageIcon icon, platform::MessageButtons buttons) {
            shown.push_back({caption, text, icon, buttons});
            return platform::MessageAnswer::Ok;
        });
    }
    ~MessageRecorder() { platform::SetMessageHandler(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const Shown& s : shown) lines.push_back(s.Line());
        return lines;
    }

    std::vector<Shown> shown;

private:
    platform::MessageHandler previous_;
};

}  // namespace testsupport
