// Keeps the interpreter from rendering far ahead of the program that encodes
// its pages, so that a long document needs room for a few page files only.
#pragma once

#include <chrono>
#include <string>

namespace engine {

// The program removes each page file once it is encoded (or appended to a
// multi-page TIFF); one that took its pages only at the end would never be
// waited for. So the interpreter waits before a page only once page files it
// wrote have gone from the folder, and while `limit` or more are still
// waiting there. A program that stops taking pages holds it back no
// longer than `patience` at a time.
class PageBacklog {
public:
    explicit PageBacklog(std::string pageFolder, int limit = 8,
                         std::chrono::milliseconds patience = std::chrono::seconds(30));
    // Before a page with its copies (a page file each) is written.
    void WaitBeforePage(int copies);

private:
    int Waiting() const;

    std::string folder_;
    int limit_;
    std::chrono::milliseconds patience_;
    int written_ = 0;     // page files this call has written so far
    bool taking_ = false;  // the program removes pages as it goes
};

}  // namespace engine
