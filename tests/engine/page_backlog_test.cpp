// The interpreter waits for the program taking its pages, and only for one
// that takes them as they come; room for a page file is judged after that
// wait, and every copy of a page waits as a page does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "engine/files/page_files.h"
#include "engine/interpreter/entry.h"
#include "interpreter_fixtures.h"
#include "page_backlog.h"
#include "test_files.h"

namespace {

using Clock = std::chrono::steady_clock;

void WritePage(const std::string& folder, int page) {
    ASSERT_TRUE(testsupport::WriteFile(engine::PageFilePath(folder, page), "page"));
}

int PageFiles(const std::string& folder) { return static_cast<int>(engine::CollectPageFiles(folder).size()); }

bool AlwaysFits() { return true; }

// The program: removes the oldest page file every few milliseconds while it lives.
class PageTaker {
public:
    PageTaker(std::string folder, std::chrono::milliseconds every)
        : thread_([this, folder = std::move(folder), every] {
              while (!done_) {
                  const auto pages = engine::CollectPageFiles(folder);
                  if (!pages.empty()) std::filesystem::remove(pages.front());
                  std::this_thread::sleep_for(every);
              }
          }) {}
    ~PageTaker() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(PageBacklog, AProgramTakingPagesAtTheEndIsNeverWaitedFor) {
    testsupport::TempDir folder;
    engine::PageBacklog backlog(folder.path, false, 3, std::chrono::seconds(60));
    const auto start = Clock::now();
    for (int page = 1; page <= 12; ++page) {
        EXPECT_TRUE(backlog.WaitBeforePageFile(AlwaysFits));
        WritePage(folder.path, page);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "waited for pages nobody removes";
    EXPECT_EQ(PageFiles(folder.path), 12);
}

TEST(PageBacklog, PagesTakenAsTheyComeKeepTheFolderBelowTheLimit) {
    testsupport::TempDir folder;
    engine::PageBacklog backlog(folder.path, false, 3, std::chrono::seconds(60));
    PageTaker taker(folder.path, std::chrono::milliseconds(3));
    backlog.WaitBeforePageFile(AlwaysFits);
    WritePage(folder.path, 1);
    while (PageFiles(folder.path) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int most = 0;
    for (int page = 2; page <= 40; ++page) {
        backlog.WaitBeforePageFile(AlwaysFits);
        WritePage(folder.path, page);
        most = std::max(most, PageFiles(folder.path));
    }
    EXPECT_LE(most, 3);
}

// A small disk stands in as a room check that holds two page files. The
// first pages are written before the program is seen taking any: room is
// still judged on what is left once the pages waiting have been taken, and
// a file fails only when nothing waiting would make room.
TEST(PageBacklog, RoomIsJudgedOnThePagesLeftAfterTheWait) {
    struct Case {
        const char* name;
        bool programTakes;
        bool allFit;
    };
    for (const Case c : {Case{"the program takes its pages slowly", true, true},
                         Case{"nobody takes the pages", false, false}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir folder;
        engine::PageBacklog backlog(folder.path, false, 8, std::chrono::milliseconds(300));
        std::optional<PageTaker> taker;
        if (c.programTakes) taker.emplace(folder.path, std::chrono::milliseconds(20));
        const auto twoFit = [&] { return PageFiles(folder.path) < 2; };
        bool allFit = true;
        int most = 0;
        for (int page = 1; page <= 10 && allFit; ++page) {
            allFit = backlog.WaitBeforePageFile(twoFit);
            if (allFit) WritePage(folder.path, page);
            most = std::max(most, PageFiles(folder.path));
        }
        EXPECT_EQ(allFit, c.allFit);
        EXPECT_LE(most, 2);
    }
}

// One page of a thousand copies, rendered by the interpreter for a program
// that takes its page files as they come: the copies wait for it as pages
// do, each told as soon as it is written, so the folder never holds more
// than the backlog allows (8).
TEST(PageBacklog, AThousandCopiesOfAPageNeverFillTheFolder) {
    testsupport::TempDir in, out;
    const std::string input = in.path + "copies.pcl";
    fixtures::WriteFile(input, "\x1b" "E\x1b&l1000XOne page\f");
    int most = 0;
    std::vector<int> told;
    const engine::InterpreterRequest request{
        .arguments = {"pcl", "-dNOPAUSE", "-sDEVICE=bmp16m", "-sOutputFile=" + out.path + "page_%04d.bmp", "-r10", input},
        .pagesWritten =
            [&](int pages) {
                told.push_back(pages);
                most = std::max(most, PageFiles(out.path));
            },
        .takesPages = true,
    };
    int result;
    {
        PageTaker taker(out.path, std::chrono::milliseconds(1));
        result = engine::RunInterpreter(request);
    }
    EXPECT_EQ(result, 0);
    ASSERT_EQ(told.size(), 1000u) << "the copies were not told one by one as they were written";
    EXPECT_EQ(told.back(), 1000);
    EXPECT_LE(most, 8);
}

}  // namespace
