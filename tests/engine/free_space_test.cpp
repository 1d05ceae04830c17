// The free space a conversion leaves on a file system.
#include <gtest/gtest.h>

#include "engine/files/free_space.h"

namespace {

TEST(FreeSpaceReserve, ATenthOfAnySizeAndAtLeast64MiBOrHalfASmallFileSystem) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    constexpr std::uint64_t kGB = 1000 * 1000 * 1000;
    struct Case {
        std::uint64_t total;
        std::uint64_t reserve;
    };
    const Case cases[] = {
        {252 * kGB, 252 * kGB / 10},  // no upper bound: a large disk keeps its tenth
        {16 * 1024 * kMiB, 16 * 1024 * kMiB / 10},
        {640 * kMiB, 64 * kMiB},
        {300 * kMiB, 64 * kMiB},
        {128 * kMiB, 64 * kMiB},
        {48 * kMiB, 24 * kMiB},
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::FreeSpaceReserve(c.total), c.reserve) << c.total;
}

}  // namespace
