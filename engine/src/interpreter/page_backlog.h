// Keeps the interpreter from rendering far ahead of the program that encodes
// its pages, so that a long document (and a page of many copies) needs room
// for a few page files only.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace engine {

// The program removes each page file once it is encoded (or appended to a
// multi-page TIFF); one that took its pages only at the end would never be
// waited for. So the interpreter waits before a page file only once page
// files it wrote have gone from the folder, and while `limit` or more are
// still waiting there. Room is judged after that wait: a file that does not
// fit waits while page files are still waiting to be taken, since each one
// taken frees its room. A program that stops taking pages holds it back no
// longer than `patience` at a time.
class PageBacklog {
public:
    // takesPages: the program is known to take pages as they come, so the
    // limit holds from the first page on.
    explicit PageBacklog(std::string pageFolder, bool takesPages = false, int limit = 8,
                         std::chrono::milliseconds patience = std::chrono::seconds(30));
    // Before each page file is written (every copy of a page is a file of
    // its own): waits as above, then returns fits(), which tells whether the
    // file has room with the page files still on disk.
    bool WaitBeforePageFile(const std::function<bool()>& fits);

private:
    int Waiting() const;

    std::string folder_;
    int limit_;
    std::chrono::milliseconds patience_;
    int written_ = 0;     // page files this call has written so far
    bool taking_ = false;  // the program removes pages as it goes
};

}  // namespace engine
