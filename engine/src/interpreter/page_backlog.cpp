#include "page_backlog.h"

#include <thread>
#include <utility>

#include "engine/files/page_files.h"

namespace engine {

PageBacklog::PageBacklog(std::string pageFolder, bool takesPages, int limit, std::chrono::milliseconds patience)
    : folder_(std::move(pageFolder)), limit_(limit), patience_(patience), taking_(takesPages) {}

int PageBacklog::Waiting() const { return static_cast<int>(CollectPageFiles(folder_).size()); }

bool PageBacklog::WaitBeforePageFile(const std::function<bool()>& fits) {
    int waiting = Waiting();
    if (waiting < written_) taking_ = true;
    auto lastTaken = std::chrono::steady_clock::now();
    bool room;
    for (;;) {
        // Room is judged once the backlog is below its limit, on what is
        // still on disk then. Without room, the pages waiting are worth
        // waiting for even before the program was seen taking any: the file
        // fails otherwise.
        const bool full = taking_ && waiting >= limit_;
        room = !full && fits();
        const bool patient = std::chrono::steady_clock::now() - lastTaken < patience_;
        if (room || waiting == 0 || !patient) {
            if (full) room = fits();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int now = Waiting();
        if (now < waiting) {
            lastTaken = std::chrono::steady_clock::now();
            taking_ = true;
        }
        waiting = now;
    }
    // What is there now, and this file, are the ones written so far.
    written_ = waiting + 1;
    return room;
}

}  // namespace engine
