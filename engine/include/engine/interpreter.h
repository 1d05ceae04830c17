// The one entry into the PCL interpreter (GhostPCL): renders the input files an
// argument vector names, job by job, reporting the current file number and the
// pages rendered so far for it.
#pragma once

namespace engine {

// argv[0] is a program name and is skipped; the rest are interpreter switches
// and input-file names. pageCount and fileNumber may be null. Returns 0 when
// every input was processed (even if its print data held errors), -1 otherwise.
// Not re-entrant: calls must never overlap within one process.
int RunInterpreter(int argc, char** argv, int* pageCount, int* fileNumber);

}  // namespace engine
