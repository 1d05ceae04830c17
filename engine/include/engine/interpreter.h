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

// The program that runs RunInterpreter for RunInterpreterProcess, installed
// beside the programs.
inline constexpr const char* kInterpreterProgramName = "morapix-interpreter";

// A call that finishes no page and reads no input for this long is stopped.
inline constexpr int kInterpreterWatchdogSeconds = 120;

// RunInterpreter in a process of its own (kInterpreterProgramName from the
// program's folder), with the same arguments, counters, messages and result,
// the pages told to this thread's PagesWrittenListener as they are written.
// What goes wrong in that process costs this call only: a crash returns -1
// with the message "the interpreter stopped unexpectedly (signal N)", and a
// call that finishes no page and reads no input for
// kInterpreterWatchdogSeconds is stopped and returns -1 with "the interpreter
// made no progress for 120 s" (each after the input's name). The process's
// data is limited to the interpreter's memory bound and the program's own
// needs. Calls from several threads run side by side.
int RunInterpreterProcess(int argc, char** argv, int* pageCount, int* fileNumber,
                          const InterpreterMessageSink& messages = {});

}  // namespace engine
