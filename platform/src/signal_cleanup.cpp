#include "platform/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/file_io.h"

namespace platform {
namespace {

// The handler may only use async-signal-safe calls: the registry is a fixed
// table of paths whose slots are claimed and published with atomics.
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;
enum : int { kFree = 0, kWriting = 1, kActive = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    RemoveOnSignal::Kind kind = RemoveOnSignal::Kind::File;
    bool putBack = false;  // PutBackOnSignal: path goes back to name instead
    char path[kPathBytes] = {};
    char name[kPathBytes] = {};
};
Slot gSlots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

// Child processes to end before the paths are removed; 0 is a free slot.
std::atomic<int> gChildren[kSlots];

// The linux_dirent64 records getdents64 fills.
struct DirentHeader {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// One pass over the folder removes its entries: the listing goes on past the
// names already removed, so a folder of 100 000 page files goes in seconds.
// Only when an entry was passed over (the folder cannot be removed yet) is it
// read once more from the start.
void RemoveFolderEntries(const char* folder) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[32768];
    for (int pass = 0; pass < 3; ++pass) {
        if (pass > 0) ::lseek(fd, 0, SEEK_SET);
        long n;
        while ((n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
            for (long pos = 0; pos < n;) {
                const auto* entry = reinterpret_cast<const DirentHeader*>(buffer + pos);
                pos += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                ::unlinkat(fd, name, 0);  // fails on a folder, which stays
            }
        }
        if (::rmdir(folder) == 0 || errno != ENOTEMPTY) break;
    }
    ::close(fd);
}

// Work that must not be cut short by a stop (see StopWaitsForThis).
std::atomic<int> gUnstoppable{0};
std::atomic<bool> gStopping{false};

void OnStopSignal(int signal) {
    const int savedErrno = errno;
    // Let work under way on other threads end first, so it leaves no file
    // half-renamed; no new such work starts from now on. The wait is capped
    // (10 s), so a stop always ends the process.
    gStopping.store(true);
    for (int waited = 0; gUnstoppable.load() > 0 && waited < 10000; ++waited) {
        struct timespec pause = {0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    for (std::atomic<int>& child : gChildren)
        if (const int pid = child.load(); pid > 0) ::kill(pid, SIGKILL);
    for (Slot& slot : gSlots) {
        if (slot.state.load(std::memory_order_acquire) != kActive) continue;
        if (slot.putBack) {
            char wentTo[kPathBytes];
            PutBackUnderName(slot.path, slot.name, wentTo, sizeof wentTo);
            continue;
        }
        struct stat st;
        switch (slot.kind) {
        case RemoveOnSignal::Kind::File:
            ::unlink(slot.path);
            break;
        case RemoveOnSignal::Kind::EmptyFile:
            // Once written, the output is whole: it stays.
            if (::lstat(slot.path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) ::unlink(slot.path);
            break;
        case RemoveOnSignal::Kind::FolderAndFiles:
            RemoveFolderEntries(slot.path);
            break;
        }
    }
    errno = savedErrno;
    // End as the signal would have ended the process without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Announced stop signals (AnnounceStopSignals): the pipe's write end, and the
// signal announced and not yet acted on (0: none).
int gAnnounceFd = -1;
int gGraceSeconds = 10;
std::atomic<int> gAnnounced{0};

void OnAnnouncedStop(int signal) {
    int none = 0;
    // A second stop signal acts at once.
    if (!gAnnounced.compare_exchange_strong(none, signal)) return OnStopSignal(signal);
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (::write(gAnnounceFd, &number, 1) != 1) return OnStopSignal(signal);
    ::alarm(static_cast<unsigned>(gGraceSeconds));
    errno = savedErrno;
}

void OnGraceOver(int) {
    if (const int signal = gAnnounced.load(); signal != 0) OnStopSignal(signal);
}

// A write to a closed pipe (standard error read by a program that has gone)
// fails with EPIPE instead of ending the program. A handler rather than
// SIG_IGN: programs we start get the default action back at exec.
void OnBrokenPipe(int) {}

}  // namespace

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void InstallSignalCleanup() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    for (int signal : kStopSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigfillset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    struct sigaction brokenPipe {};
    brokenPipe.sa_handler = OnBrokenPipe;
    brokenPipe.sa_flags = SA_RESTART;
    sigemptyset(&brokenPipe.sa_mask);
    ::sigaction(SIGPIPE, &brokenPipe, nullptr);
}

int AnnounceStopSignals(int graceSeconds) {
    static int readEnd = -1;
    if (readEnd >= 0) return readEnd;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    readEnd = ends[0];
    gAnnounceFd = ends[1];
    gGraceSeconds = graceSeconds > 0 ? graceSeconds : 1;
    struct sigaction grace {};
    grace.sa_handler = OnGraceOver;
    sigfillset(&grace.sa_mask);
    ::sigaction(SIGALRM, &grace, nullptr);
    for (int signal : {SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnAnnouncedStop;
        sigfillset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    return readEnd;
}

void EndForStopSignal(int signal) {
    OnStopSignal(signal);
    ::_exit(128 + signal);  // the signal was held back on this thread
}

void CancelStopGrace() {
    ::alarm(0);
    gAnnounced.store(0);
}

void LeaveStopSignalsToOtherThreads() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kStopSignals) sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopWaitsForThis::StopWaitsForThis() {
    gUnstoppable.fetch_add(1);
    if (gStopping.load()) {
        gUnstoppable.fetch_sub(1);
        return;
    }
    started_ = true;
}

StopWaitsForThis::~StopWaitsForThis() {
    if (started_) gUnstoppable.fetch_sub(1);
}

namespace {

// A free slot filled with path (and name, for a put-back); -1 when every
// slot is taken or a text is too long.
int TakeSlot(const std::string& path, RemoveOnSignal::Kind kind, const std::string* name) {
    if (path.empty() || path.size() >= kPathBytes || (name && (name->empty() || name->size() >= kPathBytes)))
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!gSlots[i].state.compare_exchange_strong(expected, kWriting)) continue;
        gSlots[i].kind = kind;
        gSlots[i].putBack = name != nullptr;
        std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
        if (name) std::memcpy(gSlots[i].name, name->c_str(), name->size() + 1);
        gSlots[i].state.store(kActive, std::memory_order_release);
        return i;
    }
    return -1;
}

void FreeSlot(int slot) {
    if (slot >= 0) gSlots[slot].state.store(kFree, std::memory_order_release);
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path, Kind kind) : slot_(TakeSlot(path, kind, nullptr)) {}

RemoveOnSignal::~RemoveOnSignal() { FreeSlot(slot_); }

PutBackOnSignal::PutBackOnSignal(const std::string& path, const std::string& name)
    : slot_(TakeSlot(path, RemoveOnSignal::Kind::File, &name)) {}

PutBackOnSignal::~PutBackOnSignal() { FreeSlot(slot_); }

KillOnSignal::KillOnSignal(int pid) {
    if (pid <= 0) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (gChildren[i].compare_exchange_strong(expected, pid)) {
            slot_ = i;
            return;
        }
    }
}

KillOnSignal::~KillOnSignal() {
    if (slot_ >= 0) gChildren[slot_].store(0);
}

static_assert(sizeof(sigset_t) <= 128);

HoldStopSignals::HoldStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, signal);
    ::pthread_sigmask(SIG_BLOCK, &stop, reinterpret_cast<sigset_t*>(saved_));
}

HoldStopSignals::~HoldStopSignals() { ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }

}  // namespace platform
