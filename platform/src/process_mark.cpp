/*
 * Identifies a process by its pid together with the boot id, the pid namespace and its start time,
 * so a stored mark can later be judged gone even after its pid is reused. OwnProcessMark builds
 * the mark of the calling process. ProcessMarkGone compares a stored mark with the current boot
 * and namespace, then with the live process's start ticks read by ProcessStartTicks.
 */
#include "platform/process_mark.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace platform {

namespace {

// /proc files tell no size: read as a stream.
std::string BootId() {
    FILE* file = std::fopen("/proc/sys/kernel/random/boot_id", "re");
    if (!file) return "";
    char line[128] = {};
    // A failed read leaves an empty id, which ProcessMarkGone treats as unknown.
    if (!std::fgets(line, sizeof line, file)) line[0] = '\0';
    std::fclose(file);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string PidNamespace() {
    char target[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

bool ProcessStartTicks(long long pid, unsigned long long& ticks) {
    if (pid <= 0) return false;
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
    if (!file) return false;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // "pid (name) state ppid ...": the name may hold spaces and parentheses,
    // so the fields are counted from the last ')'. The start time is field 22.
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    if (!close) return false;
    const char* at = close + 1;
    // The count starts at 3 because the state right after ')' is field 3: in "12 (a b) S 1 ...",
    // "S" is field 3 and "1" is field 4.
    for (int field = 3; field <= 22; ++field) {
        while (*at == ' ') ++at;
        if (*at == '\0') return false;
        if (field == 22) {
            char* end = nullptr;
            ticks = std::strtoull(at, &end, 10);
            return end != at;
        }
        while (*at != ' ' && *at != '\0') ++at;
    }
    return false;
}

ProcessMark OwnProcessMark() {
    // The boot id is read only once, since it stays the same while the process runs.
    static const std::string boot = BootId();
    ProcessMark mark;
    mark.pid = ::getpid();
    mark.boot = boot;
    mark.pidNamespace = PidNamespace();
    if (!ProcessStartTicks(mark.pid, mark.startTicks)) mark.startTicks = 0;
    return mark;
}

bool ProcessMarkGone(const ProcessMark& mark) {
    // A mark without a pid is never judged gone.
    if (mark.pid <= 0) return false;
    const ProcessMark own = OwnProcessMark();
    // A mark from another boot cannot belong to a live process.
    if (!mark.boot.empty() && !own.boot.empty() && mark.boot != own.boot) return true;
    if (!mark.pidNamespace.empty() && !own.pidNamespace.empty() && mark.pidNamespace != own.pidNamespace)
        return false;
    if (!ProcessExists(static_cast<int>(mark.pid))) return true;
    unsigned long long ticks = 0;
    // An unknown start time (0) leaves only the existence check; a different start time means the
    // pid now belongs to another process.
    return mark.startTicks != 0 && ProcessStartTicks(mark.pid, ticks) && ticks != mark.startTicks;
}

}  // namespace platform
