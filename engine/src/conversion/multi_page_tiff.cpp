/*
 * Appends each completed page to an encoder job one page behind the interpreter, then adds the
 * remaining pages in Finish and runs the job.
 */
#include "multi_page_tiff.h"

#include "platform/files.h"

namespace engine {

void MultiPageTiff::Take(const std::string& page) {
    if (!held_.empty()) Append(held_);
    held_ = page;
}

// Appends a page, opening the job with the first, and removes the page file.
void MultiPageTiff::Append(const std::string& page) {
    if (!started_) {
        started_ = true;
        job_ = steps_.open();
    }
    // Once broken_ is set, later pages skip the job, but each page file is still deleted.
    if (job_ && !broken_) broken_ = !steps_.room({page}) || !job_->Append(page);
    platform::DeleteFile(page);
}

MultiPageTiff::Outcome MultiPageTiff::Finish(const std::vector<std::string>& rest) {
    if (!started_) {
        // When no page was appended, prepare builds the job from all the pages at once.
        job_ = steps_.prepare(rest);
    } else if (job_ && !broken_) {
        broken_ = !steps_.room(rest);
        if (!broken_) steps_.add(*job_, rest);
    }
    Outcome outcome;
    outcome.opened = job_ != nullptr;
    // A broken job is never run.
    outcome.written = outcome.opened && !broken_ && job_->Run();
    job_.reset();
    return outcome;
}

}  // namespace engine
