// What one interpreter call is asked to do and whom it tells as it goes: the
// same request serves the interpreter in this process (RunInterpreter), in a
// process of its own (RunInterpreterProcess) and a stand-in entry in tests.
// Header only, so the program's side includes it without the interpreter.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Receives what the interpreter reports (warnings, errors) as it writes it: a
// piece may hold several lines or part of one.
using InterpreterMessageSink = std::function<void(std::string_view text)>;

// Hands text to messages, or writes it to standard error when messages is
// empty.
inline void ReportMessage(const InterpreterMessageSink& messages, std::string_view text) {
    if (messages)
        messages(text);
    else
        std::fwrite(text.data(), 1, text.size(), stderr);
}

// Told, on the thread that made the call, each time the number of pages the
// call has written rises: that number, and the page files numbered up to it
// are then complete.
using PagesWrittenSink = std::function<void(int pagesWritten)>;

// Where the call keeps its counters up to date while it runs, on the thread
// that made it (read them in pagesWritten or once the call is over): the pages
// of the file being read so far, and that file's number (1 for the first; one
// past the last once every input was read).
struct InterpreterCounters {
    int pageCount = 0;
    int fileNumber = 0;
};

struct InterpreterRequest {
    // As a command line: a program name (skipped), then the interpreter's
    // switches and the input-file names.
    std::vector<std::string> arguments;
    InterpreterMessageSink messages;  // empty: standard error
    PagesWrittenSink pagesWritten;    // empty: nobody is told
    // The caller removes each page file once it has used it: the interpreter
    // then keeps only a few pages ahead of it from its first page on (and
    // holds back a while when it stops taking them); otherwise it does so
    // only once it has seen pages go.
    bool takesPages = false;
    InterpreterCounters* counters = nullptr;  // null: nobody watches
};

}  // namespace engine
