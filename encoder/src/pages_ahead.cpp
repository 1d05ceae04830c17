/*
 * Runs page preparation on a helper thread and passes the results to the writer through one
 * mutex-guarded queue: a page-start item with shape, palette and resolution, then that page's row
 * blocks, or a caught exception. Push waits while kBlocksAhead row blocks are queued and Pop waits
 * for any item, and each wakes the other through changed_. QueuedPage pulls blocks as its rows are
 * read in order and hands spent buffers back through Recycle for SpareBuffer to reuse. The
 * destructor sets stopping_, so a waiting Push gives up, then joins the helper.
 */
#include "pages_ahead.h"

#include <algorithm>
#include <cstring>

#include <pthread.h>
#include <signal.h>

#include "status.h"

namespace rendix {
namespace {

// Blocks of rows (RowsPerBlock each) the helper may be ahead of the writer:
// about 1 MB.
constexpr std::size_t kBlocksAhead = (1024 * 1024) / kRowBlockBytes;

// Starts a thread that takes no signals: they belong to the program's own
// threads, not to a library's helper. The new thread inherits the mask the
// calling thread has while it starts, which is put back at once.
template <typename Body>
std::thread StartWithoutSignals(Body body) {
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    // Restore is destroyed after the returned thread is built, so the thread starts with every
    // signal blocked and the caller's mask comes back even if std::thread throws.
    struct Restore {
        const sigset_t& mask;
        ~Restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previous};
    return std::thread(std::move(body));
}

}  // namespace

// A page whose rows come from the queue: read top-down, each row once.
class PagesAhead::QueuedPage : public ConvertedPage {
public:
    QueuedPage(PagesAhead& owner, Item& start) : owner_(owner) {
        width_ = start.width;
        height_ = start.height;
        layout_ = start.layout;
        palette_ = std::move(start.palette);
    }
    void Row(int y, std::uint8_t* out) const override { Rows(y, 1, out); }
    void Rows(int y, int count, std::uint8_t* out) const override {
        Expect(y, count);
        while (count > 0) {
            // block_ starts with rowCount 0, so the first call pops; e.g. with 30 of a 100-row
            // block used and 120 rows asked, 70 are copied and then the next block is popped.
            NextBlockWhenUsed();
            const int n = std::min(count, block_.rowCount - used_);
            std::memcpy(out, block_.rows.data() + RowBytes() * static_cast<std::size_t>(used_),
                        RowBytes() * static_cast<std::size_t>(n));
            out += RowBytes() * static_cast<std::size_t>(n);
            used_ += n;
            nextRow_ += n;
            count -= n;
        }
    }

    // A queued block that is exactly the rows asked for changes places with
    // the caller's buffer, which goes back to the helper.
    bool HandOverRows(int y, int count, std::vector<std::uint8_t>& block) const override {
        Expect(y, count);
        if (count == 0) return false;
        NextBlockWhenUsed();
        if (used_ != 0 || block_.rowCount != count) return false;
        // Only an untouched block of exactly count rows is swapped; the caller's old buffer, now
        // in block_.rows, goes to the spares, and used_ equal to count makes the next read pop.
        block.swap(block_.rows);
        owner_.Recycle(std::move(block_.rows));
        used_ = count;
        nextRow_ += count;
        return true;
    }

private:
    void Expect(int y, int count) const {
        // Rows must arrive in order from nextRow_, since each queued row is handed out once.
        if (y != nextRow_ || count < 0 || count > height_ - y) Fail(RENDIX_ERROR_INTERNAL, "queued rows read out of order");
    }
    void NextBlockWhenUsed() const {
        if (used_ < block_.rowCount) return;
        owner_.Recycle(std::move(block_.rows));
        block_ = owner_.Pop();
        used_ = 0;
        // A page start or row-less item here means this page's rows ran out before its height.
        if (block_.pageStart || block_.rowCount <= 0) Fail(RENDIX_ERROR_INTERNAL, "queued page ended early");
    }

    PagesAhead& owner_;
    mutable Item block_;
    mutable int used_ = 0;
    mutable int nextRow_ = 0;
};

PagesAhead::PagesAhead(int pageCount, std::function<PreparedPage(int)> prepare)
    : helper_(StartWithoutSignals([this, pageCount, prepare = std::move(prepare)] { Produce(pageCount, prepare); })) {}

PagesAhead::~PagesAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    helper_.join();
}

PagesAhead::Page PagesAhead::Next() {
    Item start = Pop();
    if (!start.pageStart) Fail(RENDIX_ERROR_INTERNAL, "queued page read out of order");
    Page page;
    page.xDpi = start.xDpi;
    page.yDpi = start.yDpi;
    page.pixels = std::make_unique<QueuedPage>(*this, start);
    return page;
}

void PagesAhead::Produce(int pageCount, const std::function<PreparedPage(int)>& prepare) {
    try {
        for (int i = 0; i < pageCount; ++i) {
            const PreparedPage page = prepare(i);
            const ConvertedPage& pixels = *page.pixels;
            Item start;
            start.pageStart = true;
            start.width = pixels.Width();
            start.height = pixels.Height();
            start.layout = pixels.Layout();
            start.palette = pixels.Palette();
            start.xDpi = page.xDpi;
            start.yDpi = page.yDpi;
            if (!Push(std::move(start))) return;
            const int perBlock = RowsPerBlock(pixels.RowBytes());
            for (int y = 0; y < pixels.Height(); y += perBlock) {
                Item block;
                block.rowCount = std::min(perBlock, pixels.Height() - y);
                block.rows = SpareBuffer();
                // A recycled buffer keeps its capacity, so resize usually reuses it.
                block.rows.resize(pixels.RowBytes() * static_cast<std::size_t>(block.rowCount));
                pixels.Rows(y, block.rowCount, block.rows.data());
                if (!Push(std::move(block))) return;
            }
        }
    } catch (...) {
        Item failed;
        failed.error = std::current_exception();
        Push(std::move(failed));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

bool PagesAhead::Push(Item item) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool block = item.rowCount > 0;
    // Only row blocks count against kBlocksAhead (16 at 64 KB a block), so page starts and errors
    // never wait for room.
    changed_.wait(lock, [&] { return stopping_ || !block || queuedBlocks_ < kBlocksAhead; });
    if (stopping_) return false;
    if (block) ++queuedBlocks_;
    queue_.push_back(std::move(item));
    changed_.notify_all();
    return true;
}

void PagesAhead::Recycle(std::vector<std::uint8_t> buffer) {
    // An emptied buffer has nothing to reuse; once kBlocksAhead spares are held, a further buffer
    // is freed here.
    if (buffer.capacity() == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() < kBlocksAhead) spare_.push_back(std::move(buffer));
}

std::vector<std::uint8_t> PagesAhead::SpareBuffer() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
}

PagesAhead::Item PagesAhead::Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !queue_.empty() || finished_; });
    // finished_ with an empty queue means more was asked for than the helper queued.
    if (queue_.empty()) Fail(RENDIX_ERROR_INTERNAL, "no more queued pages");
    Item item = std::move(queue_.front());
    queue_.pop_front();
    if (item.rowCount > 0) --queuedBlocks_;
    changed_.notify_all();
    lock.unlock();
    // The error is thrown with the mutex already released.
    if (item.error) std::rethrow_exception(item.error);
    return item;
}

}  // namespace rendix
