// A run's stop request: set from any thread, read without a lock between
// files, and waking at once a worker that waits between two passes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {

class StopSignal {
public:
    void Request() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            requested_.store(1);
        }
        woken_.notify_all();
    }
    void Clear() { requested_.store(0); }
    bool Requested() const { return requested_.load() != 0; }

    // Sleeps until the request, or for the time given; true when requested.
    bool WaitFor(std::chrono::milliseconds time) const {
        std::unique_lock<std::mutex> hold(lock_);
        return woken_.wait_for(hold, time, [this] { return requested_.load() != 0; });
    }

private:
    std::atomic<int> requested_{0};
    mutable std::mutex lock_;
    mutable std::condition_variable woken_;
};

}  // namespace engine
