// The one entry into the PCL interpreter (GhostPCL): renders the input files an
// argument vector names, job by job, reporting the current file number and the
// pages rendered so far for it.
#pragma once

#include "engine/interpreter/request.h"

namespace engine {

// Runs the request's arguments, telling its pages, counters and messages as
// it goes. Returns 0 when every input was processed, 1 when every input was
// processed but a job ended with an error in its print data or its data was
// cut short (the pages before it are written), -1 otherwise, also for a job
// that is some other file format (PDF, PostScript, an image, an archive) or
// that PJL hands to a language other than PCL: it is refused before it is
// rendered. Only regular files are read. Pages wider or taller than 30000
// pixels are refused, and so is a page (with its copies) whose file would
// leave less than the free-space reserve on the page folder's file system:
// that ends the call with -1. The interpreter's messages go to the request's
// sink, or to standard error when it is empty. The interpreter holds process-wide state, so calls
// from several threads take turns: a call waits until the one running has
// returned.
int RunInterpreter(const InterpreterRequest& request);

}  // namespace engine
