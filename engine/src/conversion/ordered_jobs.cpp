#include "ordered_jobs.h"

#include <algorithm>

#include "platform/signal_cleanup.h"

namespace engine {

OrderedJobs::OrderedJobs(int threads) {
    for (int i = 0; i < threads && threads > 1; ++i) threads_.emplace_back([this] { Worker(); });
}

OrderedJobs::~OrderedJobs() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

int OrderedJobs::ThreadsFor(int jobs) {
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, std::min({processors, 4, jobs}));
}

void OrderedJobs::Add(std::function<bool()> run, std::function<void(bool)> done) {
    if (threads_.empty()) {
        const bool ok = run();
        done(ok);
        return;
    }
    std::packaged_task<bool()> task(std::move(run));
    pending_.push_back({task.get_future(), std::move(done)});
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    while (pending_.size() > threads_.size()) FinishOldest();
}

void OrderedJobs::Finish() {
    while (!pending_.empty()) FinishOldest();
}

void OrderedJobs::FinishOldest() {
    Pending oldest = std::move(pending_.front());
    pending_.pop_front();
    bool ok = false;
    try {
        ok = oldest.result.get();
    } catch (...) {
        ok = false;
    }
    oldest.done(ok);
}

void OrderedJobs::Worker() {
    // Output names are claimed on the adding thread; stop signals go there.
    platform::LeaveStopSignalsToOtherThreads();
    for (;;) {
        std::packaged_task<bool()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // A page job under way ends before a stop signal ends the process,
        // so its output is whole or absent; after a stop none starts.
        platform::StopWaitsForThis unstoppable;
        if (unstoppable.Started()) task();
    }
}

}  // namespace engine
