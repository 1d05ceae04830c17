// The interpreter entry in a process of its own: what the programs hand the
// conversion, so that they never load the interpreter themselves.
#pragma once

#include "engine/interpreter/request.h"

namespace engine {

// The program that runs RunInterpreter for RunInterpreterProcess, installed
// beside the programs.
inline constexpr const char* kInterpreterProgramName = "morapix-interpreter";

// A call that finishes no page and reads no input for this long is stopped.
inline constexpr int kInterpreterWatchdogSeconds = 120;

// RunInterpreter in a process of its own (kInterpreterProgramName from the
// program's folder), with the same request and result: the pages, counters
// and messages the interpreter tells are relayed to the request as they come.
// What goes wrong in that process costs this call only: a crash returns -1
// with the message "the interpreter stopped unexpectedly (signal N)", and a
// call that finishes no page and reads no input for
// kInterpreterWatchdogSeconds, whatever messages it sends meanwhile, is
// stopped and returns -1 with "the interpreter made no progress for 120 s"
// (each after the input's name, on a line of its own). The process's
// data is limited to the interpreter's memory bound and the program's own
// needs. Calls from several threads run side by side.
int RunInterpreterProcess(const InterpreterRequest& request);

}  // namespace engine
