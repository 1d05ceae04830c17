/* Loaded with LD_PRELOAD by the end-to-end tests to make system calls fail or
 * crawl on chosen paths, as a failing disk or a slow network file system would.
 *
 *   FAULT_CALL=fsync|renameat2|rename|link  that call fails on paths under
 *   FAULT_UNDER (the file an fsync'd descriptor names; the new name of a
 *   rename or link) with FAULT_ERRNO (a number). With FAULT_CALL=link,
 *   renameat2 there reports EINVAL, as on a file system without an exclusive
 *   rename, so that link is the call that commits.
 *   FAULT_NO_TMPFILE=1    open(..., O_TMPFILE) fails with EOPNOTSUPP.
 *   FAULT_SLOW_WRITE_UNDER=folder  each write to a file under folder first
 *   sleeps FAULT_SLOW_WRITE_MS milliseconds.
 *   FAULT_PAUSE_CALL=unlink|renameat2  the first such call on a path under
 *   FAULT_PAUSE_UNDER (the removed name; the new name of a rename) first
 *   creates the file FAULT_PAUSE_MARK and waits (up to 20 s) until the test
 *   removes it: the test acts at exactly that moment. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int Under(const char* path, const char* variable) {
    const char* prefix = getenv(variable);
    return path && prefix && *prefix && strncmp(path, prefix, strlen(prefix)) == 0;
}

static int DescriptorUnder(int fd, const char* variable) {
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return Under(path, variable);
}

static int Faulted(const char* call) {
    const char* chosen = getenv("FAULT_CALL");
    return chosen && strcmp(chosen, call) == 0;
}

static int FaultErrno(void) {
    const char* text = getenv("FAULT_ERRNO");
    return text ? atoi(text) : EIO;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static void PauseBefore(const char* call, const char* path) {
    static int paused = 0;
    const char* chosen = getenv("FAULT_PAUSE_CALL");
    const char* mark = getenv("FAULT_PAUSE_MARK");
    if (paused || !chosen || strcmp(chosen, call) != 0 || !mark || !Under(path, "FAULT_PAUSE_UNDER")) return;
    paused = 1;
    const int fd = NEXT(open)(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    const struct timespec step = {0, 5000000L};
    for (int waited = 0; waited < 4000 && access(mark, F_OK) == 0; ++waited) nanosleep(&step, NULL);
}

int unlink(const char* path) {
    PauseBefore("unlink", path);
    return NEXT(unlink)(path);
}

int fsync(int fd) {
    if (Faulted("fsync") && DescriptorUnder(fd, "FAULT_UNDER")) {
        errno = FaultErrno();
        return -1;
    }
    return NEXT(fsync)(fd);
}

int rename(const char* from, const char* to) {
    if (Faulted("rename") && Under(to, "FAULT_UNDER")) {
        errno = FaultErrno();
        return -1;
    }
    return NEXT(rename)(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    PauseBefore("renameat2", to);
    if ((Faulted("renameat2") || Faulted("link")) && Under(to, "FAULT_UNDER")) {
        errno = Faulted("link") ? EINVAL : FaultErrno();
        return -1;
    }
    return NEXT(renameat2)(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
    if (Faulted("link") && Under(to, "FAULT_UNDER")) {
        errno = FaultErrno();
        return -1;
    }
    return NEXT(link)(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    if (Faulted("link") && Under(to, "FAULT_UNDER")) {
        errno = FaultErrno();
        return -1;
    }
    return NEXT(linkat)(fromDir, from, toDir, to, flags);
}

static int OpenFaulted(int flags) {
    const char* none = getenv("FAULT_NO_TMPFILE");
    return (flags & O_TMPFILE) == O_TMPFILE && none && strcmp(none, "1") == 0;
}

typedef int (*OpenFunction)(const char*, int, ...);

// open and open64 alike: the mode is there only when the flags make a file.
static int OpenOrFault(OpenFunction next, const char* path, int flags, va_list args) {
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
    if (OpenFaulted(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenOrFault(NEXT(open), path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenOrFault(NEXT(open64), path, flags, args);
    va_end(args);
    return fd;
}

ssize_t write(int fd, const void* data, size_t size) {
    if (getenv("FAULT_SLOW_WRITE_UNDER") && DescriptorUnder(fd, "FAULT_SLOW_WRITE_UNDER")) {
        const char* text = getenv("FAULT_SLOW_WRITE_MS");
        const long ms = text ? atol(text) : 20;
        const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    return NEXT(write)(fd, data, size);
}
