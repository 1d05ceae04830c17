// The one entry into the PCL interpreter (GhostPCL): renders the input files an
// argument vector names, job by job, reporting the current file number and the
// pages rendered so far for it.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

// Receives what the interpreter reports (warnings, errors) as it writes it: a
// piece may hold several lines or part of one.
using InterpreterMessageSink = std::function<void(std::string_view text)>;

// argv[0] is a program name and is skipped; the rest are interpreter switches
// and input-file names. pageCount and fileNumber may be null. Returns 0 when
// every input was processed (even if its print data held errors), -1 otherwise.
// The interpreter's messages go to messages, or to standard error when it is
// empty. The interpreter holds process-wide state, so calls from several
// threads take turns: a call waits until the one running has returned.
int RunInterpreter(int argc, char** argv, int* pageCount, int* fileNumber,
                   const InterpreterMessageSink& messages = {});

}  // namespace engine
