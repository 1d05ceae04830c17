// Pages read ahead on a helper thread: the writer gets every page in order
// with its own rows, an error reaches the writer at the page (and row) where
// it happened, and a writer that gives up part way is not left waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <vector>

#include "pages_ahead.h"
#include "status.h"

using namespace rendix;

namespace {

// Rows of 3000 bytes: about 87 rows per block.
constexpr int kWidth = 1000;

// A page whose pixel values tell its number, row and column apart; reading
// a row at or past failFrom fails.
class NumberedPage : public PageSource {
public:
    NumberedPage(int number, int height, int failFrom = -1) : number_(number), failFrom_(failFrom) {
        width_ = kWidth;
        height_ = height;
    }
    bool ReadRow(int y, std::uint8_t* rgb) const override {
        if (failFrom_ >= 0 && y >= failFrom_) return false;
        for (int x = 0; x < width_; ++x) Pixel(x, y, rgb + 3 * x);
        return true;
    }
    void Pixel(int x, int y, std::uint8_t* rgb) const {
        rgb[0] = static_cast<std::uint8_t>(number_);
        rgb[1] = static_cast<std::uint8_t>(y);
        rgb[2] = static_cast<std::uint8_t>(x + y / 256);
    }

private:
    int number_;
    int failFrom_;
};

// prepare for PagesAhead over these pages, as 24-bit colour.
std::function<PreparedPage(int)> Prepare(std::vector<std::shared_ptr<NumberedPage>> pages) {
    return [pages](int i) {
        PreparedPage prepared;
        const auto& page = pages.at(static_cast<std::size_t>(i));
        if (!page) Fail(RENDIX_ERROR_INPUT, "page cannot be opened");
        prepared.pixels = ConvertedPage::Create(*page, PixelLayout{24, false});
        prepared.xDpi = 100 + i;
        prepared.yDpi = 200 + i;
        prepared.keepAlive = page;
        return prepared;
    };
}

// Reads the page's rows top-down as a writer does, checking each against
// source; returns the rows read before an error (rethrown).
void ReadAndCheck(const ConvertedPage& pixels, const NumberedPage& source) {
    ASSERT_EQ(pixels.Width(), source.Width());
    ASSERT_EQ(pixels.Height(), source.Height());
    RowBlocks rows(pixels);
    std::vector<std::uint8_t> expected(pixels.RowBytes());
    for (int y = 0; y < pixels.Height(); ++y) {
        const std::uint8_t* row = rows.Row(y);
        ASSERT_TRUE(source.ReadRow(y, expected.data()));
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), row)) << "row " << y;
    }
}

int StatusOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const EncodeError& e) {
        return e.status;
    }
    return RENDIX_OK;
}

TEST(PagesAhead, EveryPageInOrderWithItsRowsAndResolution) {
    // Heights across block boundaries, one of a single row.
    std::vector<std::shared_ptr<NumberedPage>> pages;
    for (int height : {300, 1, 87, 88, 500, 174, 20})
        pages.push_back(std::make_shared<NumberedPage>(static_cast<int>(pages.size()), height));
    PagesAhead ahead(static_cast<int>(pages.size()), Prepare(pages));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        const PagesAhead::Page page = ahead.Next();
        EXPECT_EQ(page.xDpi, 100 + static_cast<double>(i));
        EXPECT_EQ(page.yDpi, 200 + static_cast<double>(i));
        ReadAndCheck(*page.pixels, *pages[i]);
    }
}

TEST(PagesAhead, PageThatCannotBeOpenedFailsWhenTheWriterReachesIt) {
    std::vector<std::shared_ptr<NumberedPage>> pages = {std::make_shared<NumberedPage>(0, 400), nullptr,
                                                         std::make_shared<NumberedPage>(2, 400)};
    PagesAhead ahead(3, Prepare(pages));
    const PagesAhead::Page first = ahead.Next();
    ReadAndCheck(*first.pixels, *pages[0]);
    EXPECT_EQ(StatusOf([&] { ahead.Next(); }), RENDIX_ERROR_INPUT);
}

TEST(PagesAhead, RowsThatCannotBeReadFailAfterTheRowsBeforeThem) {
    const auto failing = std::make_shared<NumberedPage>(1, 400, 250);
    std::vector<std::shared_ptr<NumberedPage>> pages = {std::make_shared<NumberedPage>(0, 100), failing};
    PagesAhead ahead(2, Prepare(pages));
    ReadAndCheck(*ahead.Next().pixels, *pages[0]);
    const PagesAhead::Page second = ahead.Next();
    std::vector<std::uint8_t> row(second.pixels->RowBytes());
    int read = 0;
    const int status = StatusOf([&] {
        for (; read < second.pixels->Height(); ++read) second.pixels->Row(read, row.data());
    });
    EXPECT_EQ(status, RENDIX_ERROR_INPUT);
    // Whole blocks before the failing one arrive: the failure is no earlier
    // than the block holding row 250.
    EXPECT_GT(read, 150);
    EXPECT_LE(read, 250);
}

TEST(PagesAhead, WriterThatStopsPartWayIsNotLeftWaiting) {
    std::atomic<int> prepared{0};
    std::vector<std::shared_ptr<NumberedPage>> pages;
    for (int i = 0; i < 20; ++i) pages.push_back(std::make_shared<NumberedPage>(i, 1000));
    auto prepare = Prepare(pages);
    {
        PagesAhead ahead(20, [&](int i) {
            ++prepared;
            return prepare(i);
        });
        const PagesAhead::Page first = ahead.Next();
        std::vector<std::uint8_t> row(first.pixels->RowBytes());
        first.pixels->Row(0, row.data());
        // The helper is held back by the few blocks it may queue ahead: it
        // is still on the first page when the writer gives up.
    }
    EXPECT_EQ(prepared.load(), 1);
}

TEST(PagesAhead, TheHelperTakesNoSignalsAndTheCallerKeepsItsOwnMask) {
    sigset_t callerBefore, callerAfter, helper;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &callerBefore);
    std::vector<std::shared_ptr<NumberedPage>> pages = {std::make_shared<NumberedPage>(0, 10)};
    auto prepare = Prepare(pages);
    {
        PagesAhead ahead(1, [&](int i) {
            ::pthread_sigmask(SIG_SETMASK, nullptr, &helper);
            return prepare(i);
        });
        ahead.Next();
    }
    ::pthread_sigmask(SIG_SETMASK, nullptr, &callerAfter);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGCHLD, SIGPIPE}) {
        EXPECT_TRUE(sigismember(&helper, signal)) << signal;
        EXPECT_EQ(sigismember(&callerAfter, signal), sigismember(&callerBefore, signal)) << signal;
    }
}

}  // namespace
