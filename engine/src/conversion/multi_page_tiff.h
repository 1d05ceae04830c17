// The one TIFF of a multi-page output, built while the interpreter renders.
// Each page is appended as soon as the next one is complete, and its file
// removed, so that a long document holds a few pages in the page folder. The
// last page is held until the interpreter has finished, and joins the job
// when it runs; a document of one page thus makes a file of one page. The job
// opens with the first page appended; once an append fails (or finds no
// room) the job writes nothing more and never runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "encoder_job.h"

namespace engine {

class MultiPageTiff {
public:
    // What the file's conversion does for the appender.
    struct Steps {
        // A job that takes pages one by one, its options sent; null when the
        // library gives no handle.
        std::function<std::shared_ptr<EncoderJob>()> open;
        // A job holding these pages, its options sent; null when the library
        // gives no handle or there is no room for them.
        std::function<std::shared_ptr<EncoderJob>(const std::vector<std::string>& pages)> prepare;
        // Gives an open job these pages.
        std::function<void(const EncoderJob& job, const std::vector<std::string>& pages)> add;
        // Whether the file may grow by these pages; false once there is no room.
        std::function<bool(const std::vector<std::string>& pages)> room;
    };
    struct Outcome {
        bool opened = false;   // a job took the pages
        bool written = false;  // and wrote the file
    };

    explicit MultiPageTiff(Steps steps) : steps_(std::move(steps)) {}

    // A page the interpreter completed: the page held before it is appended.
    void Take(const std::string& page);
    // The page held back, "" before the first.
    const std::string& Held() const { return held_; }
    // The pages not appended yet (the one held back among them) join the job,
    // which then runs; the job opens now when no page was appended.
    Outcome Finish(const std::vector<std::string>& rest);

private:
    void Append(const std::string& page);

    Steps steps_;
    std::string held_;
    bool started_ = false;
    bool broken_ = false;
    std::shared_ptr<EncoderJob> job_;
};

}  // namespace engine
