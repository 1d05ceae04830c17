// The interpreter waits for the program taking its pages, and only for one
// that takes them as they come.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/files/page_files.h"
#include "page_backlog.h"
#include "test_files.h"

namespace {

using Clock = std::chrono::steady_clock;

void WritePage(const std::string& folder, int page) {
    ASSERT_TRUE(testsupport::WriteFile(engine::PageFilePath(folder, page), "page"));
}

int PageFiles(const std::string& folder) { return static_cast<int>(engine::CollectPageFiles(folder).size()); }

TEST(PageBacklog, AProgramTakingPagesAtTheEndIsNeverWaitedFor) {
    testsupport::TempDir folder;
    engine::PageBacklog backlog(folder.path, 3, std::chrono::seconds(60));
    const auto start = Clock::now();
    for (int page = 1; page <= 12; ++page) {
        backlog.WaitBeforePage(1);
        WritePage(folder.path, page);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "waited for pages nobody removes";
    EXPECT_EQ(PageFiles(folder.path), 12);
}

TEST(PageBacklog, PagesTakenAsTheyComeKeepTheFolderBelowTheLimit) {
    testsupport::TempDir folder;
    std::atomic<bool> done{false};
    // The program: removes the oldest page file every few milliseconds.
    std::thread taker([&] {
        while (!done) {
            const auto pages = engine::CollectPageFiles(folder.path);
            if (!pages.empty()) std::filesystem::remove(pages.front());
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    engine::PageBacklog backlog(folder.path, 3, std::chrono::seconds(60));
    backlog.WaitBeforePage(1);
    WritePage(folder.path, 1);
    while (PageFiles(folder.path) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int most = 0;
    for (int page = 2; page <= 40; ++page) {
        backlog.WaitBeforePage(1);
        WritePage(folder.path, page);
        most = std::max(most, PageFiles(folder.path));
    }
    done = true;
    taker.join();
    EXPECT_LE(most, 3);
}

}  // namespace
