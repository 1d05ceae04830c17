#include "interpreter_run.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/conversion/interpreter_process.h"

namespace engine {

namespace {

// A file can make the interpreter repeat a warning without end: only so many
// lines of one file's messages are passed on, and a line is cut at so many
// bytes (its line break included).
constexpr int kMessageLines = 100;
constexpr std::size_t kLongestMessageLine = 4096;

// The interpreter reads the input through a link in the page folder; its
// messages name the user's file instead, line by line as they come. The first
// kMessageLines lines go on; of the rest only the last, after a line that
// says how many were left out, once the interpreter is done.
class MessagesNamingInput {
public:
    MessagesNamingInput(const InterpreterMessageSink& out, std::string link, const std::string& inputPath)
        : out_(out), link_(std::move(link)), input_(EscapeLogText(inputPath)) {}
    ~MessagesNamingInput() {
        if (!pending_.empty()) Line(std::move(pending_));
        if (left_ == 0) return;
        if (left_ > 1)
            Forward(input_ + ": " + std::to_string(left_ - 1) + " more lines of messages were left out\n");
        Forward(std::move(last_));
    }
    MessagesNamingInput(const MessagesNamingInput&) = delete;
    MessagesNamingInput& operator=(const MessagesNamingInput&) = delete;

    void Write(std::string_view piece) {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            const std::size_t take = end == std::string_view::npos ? piece.size() : end + 1;
            const std::size_t room = kLongestMessageLine - 1 - pending_.size();  // 1 for the line break
            if (take > room) {
                // Too long a line: its first bytes stand for it.
                pending_.append(piece.substr(0, room));
                pending_ += '\n';
                Line(std::move(pending_));
                pending_.clear();
                piece.remove_prefix(room);
                continue;
            }
            pending_.append(piece.substr(0, take));
            piece.remove_prefix(take);
            if (pending_.back() == '\n') {
                Line(std::move(pending_));
                pending_.clear();
            }
        }
    }

private:
    void Line(std::string text) {
        if (passed_ < kMessageLines) {
            ++passed_;
            Forward(std::move(text));
        } else {
            ++left_;
            last_ = std::move(text);
        }
    }

    void Forward(std::string text) {
        if (text.empty()) return;
        for (std::string::size_type at = 0; !link_.empty() && (at = text.find(link_, at)) != std::string::npos;
             at += input_.size())
            text.replace(at, link_.size(), input_);
        ReportMessage(out_, text);
    }

    const InterpreterMessageSink& out_;
    std::string link_;
    std::string input_;
    std::string pending_;
    int passed_ = 0;
    long long left_ = 0;  // lines not passed on
    std::string last_;    // the last of them
};

}  // namespace

int RunInterpreterOn(const InterpreterEntry& entry, InterpreterRequest request, const std::string& inputPath) {
    const std::string link = request.arguments.empty() ? std::string() : request.arguments.back();
    const InterpreterMessageSink out = std::move(request.messages);
    MessagesNamingInput messages(out, link, inputPath);
    request.messages = [&messages](std::string_view text) { messages.Write(text); };
    return entry ? entry(request) : RunInterpreterProcess(request);
}

}  // namespace engine
