#include "page_run.h"

#include <system_error>
#include <utility>

namespace desktop {

PageRun::PageRun(QWidget* owner, SaveAsDialog dialog) : prompter_(owner, std::move(dialog)) {}

PageRun::~PageRun() { Finish(); }

bool PageRun::Start(std::function<void(PageRun&)> job, const WorkerStarter& starter) {
    if (running_) return false;
    stopRequested_.Clear();
    prompter_.Reopen();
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
    thread_.join();
    running_ = false;
    emit finished();
}

}  // namespace desktop
