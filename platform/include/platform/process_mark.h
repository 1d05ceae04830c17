// What tells a process apart beyond its id, which the system reuses: the boot
// it runs in, the process-id namespace its id counts in, and when it started.
// A mark written down by one process lets another tell later whether that
// process is gone.
#pragma once

#include <string>

namespace platform {

struct ProcessMark {
    long long pid = 0;
    std::string boot;                   // the kernel's boot id; "" when unknown
    std::string pidNamespace;           // e.g. "pid:[4026531836]"; "" when unknown
    unsigned long long startTicks = 0;  // clock ticks from boot to its start; 0 when unknown
};

// The calling process's mark, read afresh (a forked child has its own).
ProcessMark OwnProcessMark();

// When the process of that id (in our namespace) started, in clock ticks
// from boot; false when there is no such process or it cannot be read.
bool ProcessStartTicks(long long pid, unsigned long long& ticks);

// True only when the marked process is known to be gone: it ran in another
// boot, or in our namespace no process has its id, or the one that has it
// started at another time. What the mark leaves unknown counts as alive, and
// so does a process of another namespace, whose id means nothing here.
bool ProcessMarkGone(const ProcessMark& mark);

}  // namespace platform
