#include "page_backlog.h"

#include <thread>
#include <utility>

#include "engine/files/page_files.h"

namespace engine {

PageBacklog::PageBacklog(std::string pageFolder, int limit, std::chrono::milliseconds patience)
    : folder_(std::move(pageFolder)), limit_(limit), patience_(patience) {}

int PageBacklog::Waiting() const { return static_cast<int>(CollectPageFiles(folder_).size()); }

void PageBacklog::WaitBeforePage(int copies) {
    int waiting = Waiting();
    if (waiting < written_) taking_ = true;
    auto lastTaken = std::chrono::steady_clock::now();
    while (taking_ && waiting >= limit_ && std::chrono::steady_clock::now() - lastTaken < patience_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int now = Waiting();
        if (now < waiting) lastTaken = std::chrono::steady_clock::now();
        waiting = now;
    }
    // What is there now, and this page's files, are the ones written so far.
    written_ = waiting + (copies > 0 ? copies : 1);
}

}  // namespace engine
