// The output file that appears at its path complete or not at all.
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "test_files.h"

namespace {

using platform::AtomicOutputFile;
using testsupport::ReadFile;
using testsupport::SortedNames;
using testsupport::TempDir;
using testsupport::WriteFile;

// Writes text through the stream, or through a detached descriptor the way a
// library that owns its file does.
void Write(AtomicOutputFile& out, const std::string& text, bool detached) {
    if (!detached) {
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), out.Stream()), text.size());
        return;
    }
    const int fd = out.DetachDescriptor();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::close(fd), 0);
}

TEST(AtomicOutputFile, KeepReplacesTheTargetAndDiscardLeavesItAlone) {
    for (bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "detached descriptor" : "stream");
        TempDir dir;
        const std::string target = dir.path + "out.png";
        WriteFile(target, "old");

        auto discarded = AtomicOutputFile::Create(target);
        ASSERT_TRUE(discarded);
        Write(*discarded, "half", detached);
        discarded->Discard();
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"out.png"});

        auto kept = AtomicOutputFile::Create(target);
        ASSERT_TRUE(kept);
        Write(*kept, "new", detached);
        EXPECT_EQ(ReadFile(target), "old") << "nothing changes before Keep";
        EXPECT_EQ(kept->Keep(), 0);
        EXPECT_EQ(ReadFile(target), "new");
        EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"out.png"});
    }
}

TEST(AtomicOutputFile, KeepReportsTheErrorWhenTheFileCannotBePutInPlace) {
    for (bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "detached descriptor" : "stream");
        TempDir dir;
        const std::string folder = dir.path + "gone/";
        std::filesystem::create_directory(folder);
        auto out = AtomicOutputFile::Create(folder + "out.png");
        ASSERT_TRUE(out);
        Write(*out, "data", detached);
        // The folder goes away under the writer: there is nowhere to put the file.
        std::filesystem::remove_all(folder);
        EXPECT_NE(out->Keep(), 0);
        EXPECT_FALSE(std::filesystem::exists(folder + "out.png"));
    }
}

}  // namespace
