#include "interpreter_run.h"

#include <string_view>
#include <utility>

namespace engine {

namespace {

// The interpreter reads the input through a link in the page folder; its
// messages name the user's file instead, line by line as they come.
class MessagesNamingInput {
public:
    MessagesNamingInput(const InterpreterMessageSink& out, std::string link, const std::string& inputPath)
        : out_(out), link_(std::move(link)), input_(EscapeLogText(inputPath)) {}
    ~MessagesNamingInput() { Forward(std::move(pending_)); }
    MessagesNamingInput(const MessagesNamingInput&) = delete;
    MessagesNamingInput& operator=(const MessagesNamingInput&) = delete;

    void Write(std::string_view piece) {
        pending_ += piece;
        for (std::string::size_type end; (end = pending_.find('\n')) != std::string::npos;) {
            Forward(pending_.substr(0, end + 1));
            pending_.erase(0, end + 1);
        }
    }

private:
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
};

}  // namespace

int RunInterpreterOn(const ConversionServices& services, std::vector<std::string> arguments,
                     const std::string& inputPath) {
    if (!services.interpreter) return -1;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pageCount = 0;
    int fileNumber = 0;
    MessagesNamingInput messages(services.interpreterMessages, arguments.back(), inputPath);
    return services.interpreter(static_cast<int>(arguments.size()), argv.data(), &pageCount, &fileNumber,
                                [&messages](std::string_view text) { messages.Write(text); });
}

}  // namespace engine
