// A stand-in encoder library that records every call as one line of text, so
// tests can check the exact sequence of options a job receives. Built without
// rendixRun when FAKE_RENDIX_WITHOUT_RUN is defined.
#include <string>

namespace {
std::string gLog;
int gNextHandle = 0;
}  // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int rendixCreate() {
    gLog += "create\n";
    return ++gNextHandle;
}

FAKE_EXPORT void rendixAddImage(int handle, const char* path) {
    gLog += "add " + std::to_string(handle) + " " + (path ? path : "(null)") + "\n";
}

FAKE_EXPORT int rendixAppendImage(int handle, const char* path) {
    gLog += "append " + std::to_string(handle) + " " + (path ? path : "(null)") + "\n";
    return 0;
}

FAKE_EXPORT void rendixSetOption(int handle, int id, const char* text, int value, int reserved) {
    gLog += "set " + std::to_string(handle) + " " + std::to_string(id) + " " + (text ? text : "-") + " " +
            std::to_string(value) + " " + std::to_string(reserved) + "\n";
}

#ifndef FAKE_RENDIX_WITHOUT_RUN
FAKE_EXPORT int rendixRun(int handle) {
    gLog += "run " + std::to_string(handle) + "\n";
    return 0;
}
#endif

FAKE_EXPORT void rendixRelease(int handle) { gLog += "release " + std::to_string(handle) + "\n"; }

// Returns the calls recorded since the last call, and forgets them.
FAKE_EXPORT const char* fakeRendixTakeLog() {
    static std::string taken;
    taken = gLog;
    gLog.clear();
    return taken.c_str();
}
