// The one entry into the PCL interpreter (GhostPCL): renders the input files an
// argument vector names, job by job, reporting the current file number and the
// pages rendered so far for it.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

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

// argv[0] is a program name and is skipped; the rest are interpreter switches
// and input-file names. pageCount and fileNumber may be null. Returns 0 when
// every input was processed, 1 when every input was processed but a job ended
// with an error in its print data or its data was cut short (the pages before
// it are written), -1 otherwise, also for a job that is some other file format
// (PDF, PostScript, an image, an archive) or that PJL hands to a language
// other than PCL: it is refused before it is rendered. Only regular files are
// read. Pages wider or taller than 30000
// pixels are refused, and so is a page (with its copies) whose file would leave
// less than the free-space reserve on the page folder's file system: that ends
// the call with -1. The interpreter's messages go to messages, or to standard
// error when it is empty. The interpreter holds process-wide state, so calls
// from several threads take turns: a call waits until the one running has
// returned.
int RunInterpreter(int argc, char** argv, int* pageCount, int* fileNumber,
                   const InterpreterMessageSink& messages = {});

}  // namespace engine
