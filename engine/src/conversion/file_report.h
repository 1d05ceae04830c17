// What one file's conversion tells its caller as it goes: the Status cell of
// its convert-list row and its lines in the run log.
#pragma once

#include <string>

#include "engine/conversion/convert.h"
#include "engine/conversion/log.h"

namespace engine {

// The Status cell of a convert-list row: "1" at the start; a percentage is
// written when it is above 0 and differs from the last one; "Completed" and
// "Failed" end the file.
class ItemProgress {
public:
    explicit ItemProgress(const StatusSink& sink) : sink_(sink) { Write(1); }
    void Write(int value);
    void Complete();
    void Fail();

private:
    const StatusSink& sink_;
    int current_ = 0;
};

// Log lines in the caller's style. Paths are written with their control
// characters escaped, so a name holding a line break cannot forge log lines.
class FileLog {
public:
    FileLog(LogBuffer& buffer, LogStyle style) : buffer_(buffer), style_(style) {}
    void Input(const std::string& path);
    void Output(const std::string& folder);
    void State(bool succeeded);
    // The desktop logs follow a failed state with its reason; the command
    // line writes its Reason= line itself, with what it can see for itself.
    void Reason(const std::string& reason);
    // A source that was to be deleted or moved stays: "[Source]: kept, <why>"
    // or "Source=kept, <why>".
    void SourceKept(const std::string& why);

private:
    LogBuffer& buffer_;
    LogStyle style_;
};

}  // namespace engine
