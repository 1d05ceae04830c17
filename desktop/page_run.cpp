#include "page_run.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>

namespace desktop {

// The job's calls waiting on the page's thread; Finish releases them, since
// the page's thread may then be waiting for the job.
struct PageRun::PageCalls {
    std::mutex lock;
    std::condition_variable answered;
    bool released = false;
};

PageRun::PageRun(QWidget* owner, SaveAsDialog dialog)
    : calls_(std::make_shared<PageCalls>()), prompter_(owner, std::move(dialog)) {}

PageRun::~PageRun() { Finish(); }

bool PageRun::Start(std::function<void(PageRun&)> job, const WorkerStarter& starter) {
    if (running_) return false;
    stopRequested_.Clear();
    prompter_.Reopen();
    {
        std::lock_guard<std::mutex> hold(calls_->lock);
        calls_->released = false;
    }
    const int generation = ++generation_;
    std::function<void()> run = [this, generation, job = std::move(job)] {
        job(*this);
        // The last thing the thread does: the page's thread takes it from here.
        QMetaObject::invokeMethod(this, [this, generation] { JobEnded(generation); }, Qt::QueuedConnection);
    };
    try {
        thread_ = starter ? starter(std::move(run)) : std::thread(std::move(run));
    } catch (const std::system_error&) {
        return false;
    }
    running_ = true;
    return true;
}

void PageRun::JobEnded(int generation) {
    // Finish has taken care of this run already.
    if (generation != generation_ || !thread_.joinable()) return;
    thread_.join();
    running_ = false;
    emit finished();
}

void PageRun::Finish() {
    if (!thread_.joinable()) return;
    RequestStop();
    prompter_.Cancel();
    {
        std::lock_guard<std::mutex> hold(calls_->lock);
        calls_->released = true;
    }
    calls_->answered.notify_all();
    thread_.join();
    running_ = false;
    emit finished();
}

void PageRun::KeepRecordsFirst() {
    const std::shared_ptr<PageCalls> calls = calls_;
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(this, [this, calls, done] {
        emit recordsWanted();
        std::lock_guard<std::mutex> hold(calls->lock);
        *done = true;
        calls->answered.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(calls->lock);
    calls->answered.wait(hold, [&] { return *done || calls->released; });
}

}  // namespace desktop
