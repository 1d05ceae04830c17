// Runs independent jobs on a small fixed set of threads while their results
// are taken in the order the jobs were added: a job's `done` step always runs
// on the adding thread, after the `done` steps of every earlier job.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class OrderedJobs {
public:
    // threads <= 1: every job runs at once on the adding thread, as plain
    // sequential code would run it.
    explicit OrderedJobs(int threads);
    ~OrderedJobs();  // waits for the jobs still running; their done steps are not run
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;

    // Queues run; done(result of run) follows in order. While more jobs are
    // unfinished than there are threads, finishes the oldest first: a long
    // input holds at most one prepared job (and its claimed output name) per
    // thread.
    void Add(std::function<bool()> run, std::function<void(bool)> done);
    // Waits for every job, running the remaining done steps in order.
    void Finish();

    // Threads for the page jobs of one input: one per processor, at most 4,
    // never more than the jobs. The interpreter renders pages no faster than
    // a few threads encode them; each thread more holds its own buffers.
    static int ThreadsFor(int jobs);

private:
    struct Pending {
        std::future<bool> result;
        std::function<void(bool)> done;
    };
    void Worker();
    void FinishOldest();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<bool()>> queue_;
    bool stopping_ = false;
    std::deque<Pending> pending_;  // the adding thread's own
};

}  // namespace engine
