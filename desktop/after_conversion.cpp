#include "after_conversion.h"

#include "page_run.h"

namespace desktop {

void CarryOutAfterConversion(PageRun& run, int action, const std::string& folder, const AfterActionRunner& runAction) {
    if (!runAction) return;
    // Ending the session ends the program by a signal, without the steps of closing.
    if (engine::EndsSession(action)) run.KeepRecordsFirst();
    const engine::AfterActionOutcome outcome = runAction(action, folder);
    if (!outcome.failure.empty()) {
        if (RunLog* log = run.Log()) {
            log->Lines().AppendLog(engine::DesktopLogLine("[After]", outcome.failure));
            log->WriteOut();
        }
        run.ReportNotice(outcome.failure);
    }
    if (outcome.next == engine::AfterActionResult::EndProgram) run.RequestProgramEnd();
}

}  // namespace desktop
