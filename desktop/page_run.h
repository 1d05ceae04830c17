// A page's conversion run on a thread of its own, the same for the convert and
// the monitor page. The job takes a copy of everything it needs when the run
// starts and reaches the page only through the run's queued signals; the one
// call it waits on is the "Ask always" question (SaveAsPrompter).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

#include "desktop_log.h"
#include "engine/conversion/stop_signal.h"
#include "save_as.h"

namespace desktop {

// How a run starts its thread (a test seam). Empty: a new std::thread.
using WorkerStarter = std::function<std::thread(std::function<void()> run)>;

class PageRun : public QObject {
    Q_OBJECT
public:
    // The "Ask always" questions are asked on owner's thread through dialog.
    PageRun(QWidget* owner, SaveAsDialog dialog = {});
    ~PageRun() override;

    // Starts job on a new thread through starter; false when no thread could
    // start (nothing runs then). Call it on the page's thread while no run goes on.
    bool Start(std::function<void(PageRun&)> job, const WorkerStarter& starter = {});

    // True from Start until finished has been sent.
    bool Running() const { return running_; }

    // Asks the job to stop at its next check, and wakes it if it waits; any thread.
    void RequestStop() { stopRequested_.Request(); }
    bool StopRequested() const { return stopRequested_.Requested(); }
    const engine::StopSignal& StopFlag() const { return stopRequested_; }

    // The log of the next run (set before Start; the job reaches it through
    // Log()), kept until the next one is set.
    void SetLog(std::shared_ptr<RunLog> log) { log_ = std::move(log); }
    RunLog* Log() const { return log_.get(); }
    // Writes out the lines the run's log holds; on the page's thread.
    void WriteOutLog() {
        if (log_) log_->WriteOut();
    }

    // Ends a run that is going on: asks it to stop, answers its pending and
    // later questions with nothing, and waits for its thread; then sends
    // finished. Nothing happens when no run goes on.
    void Finish();

    // The "Ask always" questions of the run (the page may replace the dialog
    // before a run starts).
    SaveAsPrompter& Prompter() { return prompter_; }

    // Reports from the job's thread.
    void ReportRow(int row) { emit rowReached(row); }
    void ReportFileStarted(int row) { emit fileStarted(row); }
    void ReportStatus(int row, const std::string& text) { emit status(row, QString::fromStdString(text)); }
    void ReportFailure(int row, const std::string& reason) { emit fileFailed(row, QString::fromStdString(reason)); }
    // The run's "after" choice is "Exit Program".
    void RequestProgramEnd() { emit programEndRequested(); }
    // Something the user is to read about the run (an after-conversion
    // action that failed).
    void ReportNotice(const std::string& text) { emit notice(QString::fromStdString(text)); }
    // The job waits while the page keeps its records (recordsWanted, on the
    // page's thread), before an action that may end the session. Returns at
    // once, without them, once the run is being finished.
    void KeepRecordsFirst();

signals:
    // The job has come to row (it may still pass it over).
    void rowReached(int row);
    // The job converts the file of row.
    void fileStarted(int row);
    // A status text for row (-1: the run's status line).
    void status(int row, const QString& text);
    // The file of row failed, for the reason given.
    void fileFailed(int row, const QString& reason);
    // The program is to end once the run is over.
    void programEndRequested();
    void notice(const QString& text);
    // The page is to keep its settings and records now (KeepRecordsFirst).
    void recordsWanted();
    // The job has ended and its thread is gone.
    void finished();

private:
    void JobEnded(int generation);

    struct PageCalls;
    std::shared_ptr<PageCalls> calls_;
    std::shared_ptr<RunLog> log_;
    SaveAsPrompter prompter_;
    engine::StopSignal stopRequested_;
    bool running_ = false;
    int generation_ = 0;  // of the latest run
    std::thread thread_;
};

}  // namespace desktop
