// Test doubles for the conversion pipeline: an interpreter that writes page
// files by the pattern it is given, and an encoder library of plain functions
// that records its calls and writes its output files.
#pragma once

#include <string>
#include <vector>

#include "engine/conversion/convert.h"
#include "engine/conversion/encoder_api.h"
#include "test_files.h"

namespace fakes {

struct FakeInterpreter {
    int pages = 1;                   // page files to write
    int result = 0;                  // what the entry returns
    // Write the last page first and tell nobody: the pages are found only
    // once the entry has returned. Otherwise each page is written in turn and
    // the request told of it, as the interpreter does.
    bool reverseWriteOrder = false;
    std::size_t encoderCallsAtReturn = 0;  // encoder calls made before the entry returned
    std::size_t mostPageFiles = 0;  // page files in the page folder at once, counted as each is written
    std::vector<std::vector<std::string>> calls;  // argument vectors seen
    std::vector<std::string> inputTargets;        // the file each input entry led to

    engine::InterpreterEntry Entry();
};

// Recorder behind the encoder's plain functions (one per test process). The
// functions may be called from several threads at once; read the log only
// while no conversion runs.
struct EncoderLog {
    std::vector<std::string> calls;  // "create 1", "set 1 1 /x.png", "add 1 /p.bmp", "append 1 /p.bmp", "run 1", "release 1"
    int refuseHandles = 0;           // the next N creates return 0
    int failRunOfHandle = 0;         // this handle's run returns -1
    int failAppendNumber = 0;        // the Nth append of the run (1 = the first) returns RENDIX_ERROR_INPUT
    int slowRunOfHandle = 0;         // this handle's run takes a while, so later jobs end first
};
EncoderLog& Encoder();
// Adds a line to the calls, safely alongside jobs running on other threads.
void RecordEncoderCall(const std::string& call);
void ResetEncoder();
// The number of calls recorded so far, safely alongside running jobs.
std::size_t EncoderCallCount();
const engine::EncoderApi& FakeEncoderApi();

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

}  // namespace fakes
