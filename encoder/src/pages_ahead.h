// The pages of a multi-page file, read and converted ahead of the writer: a
// helper thread opens and converts the pages in order and queues their rows
// in blocks, a few blocks ahead, so that reading and converting the next rows
// (and the next page) overlaps compressing these. Memory stays a few blocks
// beyond what the page being converted holds itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "converted_page.h"

namespace rendix {

// One page as the helper thread prepares it: its converted pixels, what they
// are read from (kept alive while they are), and its resolution.
struct PreparedPage {
    std::shared_ptr<const void> keepAlive;
    std::unique_ptr<ConvertedPage> pixels;
    double xDpi = 0;
    double yDpi = 0;
};

class PagesAhead {
public:
    // prepare(i) opens and converts page i (0-based); it runs on the helper
    // thread, page after page, and may throw EncodeError.
    PagesAhead(int pageCount, std::function<PreparedPage(int)> prepare);
    // Stops the helper thread (a writer that failed part way) and waits for it.
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    struct Page {
        std::unique_ptr<ConvertedPage> pixels;  // rows to be read top-down, each once
        double xDpi = 0;
        double yDpi = 0;
    };
    // The next page, in order. Throws what preparing or converting it (or an
    // earlier part of it) threw.
    Page Next();

private:
    class QueuedPage;
    // The start of a page (its shape, palette and resolution), a block of its
    // rows, or the helper's error.
    struct Item {
        bool pageStart = false;
        int width = 0, height = 0;
        PixelLayout layout;
        std::vector<Rgb> palette;
        double xDpi = 0, yDpi = 0;
        std::vector<std::uint8_t> rows;
        int rowCount = 0;
        std::exception_ptr error;
    };
    void Produce(int pageCount, const std::function<PreparedPage(int)>& prepare);
    // Helper side: false when the writer has gone.
    bool Push(Item item);
    // Writer side: the next item, waiting for it; throws a queued error.
    Item Pop();
    // Block buffers go back and forth, so the helper fills memory that is
    // already there instead of new memory for every block.
    void Recycle(std::vector<std::uint8_t> buffer);
    std::vector<std::uint8_t> SpareBuffer();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    std::size_t queuedBlocks_ = 0;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool stopping_ = false;  // the writer has gone
    bool finished_ = false;  // the helper has queued everything
    std::thread helper_;
};

}  // namespace rendix
