/*
 * Starts a program through posix_spawnp and waits for it to end. SpawnSetup owns the file-action
 * and attribute objects, and releases them however the start ends. SpawnProgram builds a
 * null-ended pointer array from argv, has Prepare record the stream redirections, the extra
 * descriptors and a clean signal state, then hands both objects to posix_spawnp. A failure is
 * reported as -1 with errno set. WaitForProgram reaps the child and turns its status into an exit
 * code.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Passed to posix_spawnp so the child receives this process's current environment.
extern char** environ;

namespace platform {
namespace {

// posix_spawn's two attribute objects, released however the start ends.
class SpawnSetup {
public:
    SpawnSetup() {
        // ok_ is true only when both objects were initialised; if the second init fails, the first
        // is destroyed here, so the destructor never sees a half-built pair.
        ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        if (ok_ && ::posix_spawnattr_init(&attributes_) != 0) {
            ::posix_spawn_file_actions_destroy(&actions_);
            ok_ = false;
        }
    }
    ~SpawnSetup() {
        // After a failed constructor there is nothing to destroy.
        if (!ok_) return;
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    // A copy would destroy the same posix objects a second time.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0, or the error of the first step that failed.
    int Prepare(const SpawnOptions& options) {
        // A failed init is reported as ENOMEM, which goes into errno like any other step's error.
        if (!ok_) return ENOMEM;
        // Each step runs only while rc is still 0, so the error returned is the first one, and no
        // later action is recorded after it.
        int rc = Stream(STDIN_FILENO, options.input, O_RDONLY);
        if (rc == 0) rc = Stream(STDOUT_FILENO, options.output, O_WRONLY);
        if (rc == 0) rc = Stream(STDERR_FILENO, options.error, O_WRONLY);
        // Each pair is child number and descriptor here; adddup2 copies `here` onto `child`.
        // Actions run in the order recorded, so these follow the three standard streams.
        for (const auto& [child, here] : options.descriptors)
            if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(&actions_, here, child);
        // Signal attributes are set only once every file action was recorded.
        return rc == 0 ? Attributes(options.newSession) : rc;
    }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* AttributesOf() const { return &attributes_; }

private:
    // kInherit leaves the stream as this process has it; kNullDevice opens /dev/null with nullMode
    // (read for stdin, write for the outputs); any other value is a descriptor here, duplicated
    // onto number.
    int Stream(int number, int source, int nullMode) {
        if (source == kInherit) return 0;
        if (source == kNullDevice) return ::posix_spawn_file_actions_addopen(&actions_, number, "/dev/null", nullMode, 0);
        return ::posix_spawn_file_actions_adddup2(&actions_, source, number);
    }
    // The child starts with nothing blocked and every action at its default:
    // a blocked stop signal of a worker thread, or SIGPIPE ignored here, is
    // not the started program's business.
    int Attributes(bool newSession) {
        // SIGKILL and SIGSTOP are removed from the set reset to default because their actions
        // cannot be changed.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        // SETSIGMASK applies the empty mask and SETSIGDEF resets every signal in `all`; SETSID
        // also makes the child the leader of a new session.
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (newSession) flags |= POSIX_SPAWN_SETSID;
        int rc = ::posix_spawnattr_setsigmask(&attributes_, &none);
        if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&attributes_, &all);
        if (rc == 0) rc = ::posix_spawnattr_setflags(&attributes_, flags);
        return rc;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool ok_ = false;
};

}  // namespace

pid_t SpawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options) {
    // An empty argv or an empty program name fails with EINVAL before anything is set up.
    if (argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<char*> pointers;
    // The pointers point into argv's own strings, so argv must stay unchanged until posix_spawnp
    // returns; the const_cast only matches the char* array posix_spawnp takes.
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawnp needs the argument array to end with a null pointer.
    pointers.push_back(nullptr);
    SpawnSetup setup;
    int rc = setup.Prepare(options);
    pid_t pid = -1;
    // posix_spawnp returns an error number instead of setting errno, which is why rc is copied
    // into errno below; a name without a slash is searched for in PATH.
    if (rc == 0) rc = ::posix_spawnp(&pid, pointers[0], setup.Actions(), setup.AttributesOf(), pointers.data(), environ);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

int WaitForProgram(pid_t pid) {
    // A pid of 0 or below would make waitpid wait for any child or a process group, so it is
    // refused.
    if (pid <= 0) return -1;
    int status = 0;
    // Retried on EINTR so that a signal arriving during the wait does not lose the child's status.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal gives -1, the same as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform
