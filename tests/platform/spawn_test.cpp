#include "platform/spawn.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "test_files.h"

using platform::SpawnOptions;
using platform::SpawnProgram;
using platform::WaitForProgram;

namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) read = fds[0], write = fds[1];
    }
    ~Pipe() { CloseRead(), CloseWrite(); }
    void CloseRead() { if (read >= 0) ::close(read), read = -1; }
    void CloseWrite() { if (write >= 0) ::close(write), write = -1; }
    std::string ReadAll() {
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        return text;
    }
};

// Runs a shell command with options; what it writes to the output pipe.
std::string Output(const std::string& command, SpawnOptions options, int* status = nullptr) {
    Pipe out;
    options.output = out.write;
    const pid_t pid = SpawnProgram({"sh", "-c", command}, options);
    EXPECT_GT(pid, 0);
    out.CloseWrite();
    std::string text = out.ReadAll();
    const int exit = WaitForProgram(pid);
    if (status) *status = exit;
    return text;
}

}  // namespace

TEST(SpawnProgram, StreamsAndDescriptorsReachTheChildAsHandedOver) {
    Pipe in, extra;
    ASSERT_EQ(::write(in.write, "from stdin", 10), 10);
    in.CloseWrite();
    ASSERT_EQ(::write(extra.write, "from fd 5", 9), 9);
    extra.CloseWrite();
    SpawnOptions options;
    options.input = in.read;
    options.descriptors = {{5, extra.read}};
    int status = 0;
    EXPECT_EQ(Output("cat; echo; cat <&5; echo; exit 4", options, &status), "from stdin\nfrom fd 5\n");
    EXPECT_EQ(status, 4);

    // By default standard input is /dev/null, and a close-on-exec descriptor
    // not handed over stays here.
    Pipe unshared;
    EXPECT_EQ(Output("cat; echo end; : <&" + std::to_string(unshared.read) + " 2>/dev/null && echo leaked", {}), "end\n");
}

TEST(SpawnProgram, TheChildStartsWithNoSignalBlockedOrIgnored) {
    // As a worker thread calls it: stop signals blocked, SIGPIPE ignored.
    std::string seen;
    std::thread worker([&] {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        sigaddset(&stop, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        // The started shell hands its own masks on through exec; reading the
        // shell's status from a child of it instead races with the moment
        // the shell blocks every signal to wait for that child.
        seen = Output("exec sed -n 's/^Sig\\(Blk\\|Ign\\):\\t//p' /proc/self/status", {});
        ::sigaction(SIGPIPE, &previous, nullptr);
    });
    worker.join();
    // The masks of signals 1 to 31; the C library sets up the real-time ones
    // it keeps for itself.
    unsigned long long blocked = ~0ULL, ignored = ~0ULL;
    ASSERT_EQ(std::sscanf(seen.c_str(), "%llx %llx", &blocked, &ignored), 2) << seen;
    EXPECT_EQ(blocked & 0x7FFFFFFFULL, 0ULL) << seen;
    EXPECT_EQ(ignored & 0x7FFFFFFFULL, 0ULL) << seen;
}

TEST(SpawnProgram, ANewSessionIsLedByTheChild) {
    SpawnOptions options;
    options.newSession = true;
    // Field 6 of /proc/PID/stat is the session; the shell's own id is $$.
    EXPECT_EQ(Output("set -- $(cat /proc/$$/stat); [ \"$6\" = $$ ] && echo leads", options), "leads\n");
    EXPECT_EQ(Output("set -- $(cat /proc/$$/stat); [ \"$6\" = $$ ] && echo leads", {}), "");
}

TEST(SpawnProgram, AProgramThatCannotStartIsReportedAndNothingIsWaitedFor) {
    errno = 0;
    EXPECT_EQ(SpawnProgram({"pixmora-no-such-program"}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(SpawnProgram({}), -1);
    EXPECT_EQ(errno, EINVAL);
    // A failed start's -1 must not become "wait for any child".
    const pid_t other = SpawnProgram({"sh", "-c", "sleep 0.2"});
    ASSERT_GT(other, 0);
    EXPECT_EQ(WaitForProgram(-1), -1);
    EXPECT_EQ(WaitForProgram(other), 0);
}
