// Records every message shown through platform::ShowMessage while it lives and
// puts the previous handler back when it goes. Each message takes the next of
// answers; once they are used up, a Yes/No question is answered Yes and any
// other message Ok.
#pragma once

#include <deque>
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
            if (answers.empty())
                return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::Yes
                                                                  : platform::MessageAnswer::Ok;
            const platform::MessageAnswer answer = answers.front();
            answers.pop_front();
            return answer;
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

    // The texts alone, for checks that leave the caption out.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Shown& s : shown) texts.push_back(s.text);
        return texts;
    }

    std::vector<Shown> shown;
    std::deque<platform::MessageAnswer> answers;

private:
    platform::MessageHandler previous_;
};

}  // namespace testsupport
