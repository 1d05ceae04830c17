// The output file that appears at its path complete or not at all.
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/files.h"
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

// An output written in a staging folder moves to its name; a name the user
// chose may be on another file system, where the move is a copy that replaces
// the target whole.
TEST(MoveFileOver, ReplacesTheTargetOnTheSameAndOnAnotherFileSystem) {
    TempDir dir;
    char shm[] = "/dev/shm/pixmora-move-XXXXXX";
    ASSERT_NE(::mkdtemp(shm), nullptr);
    const std::string other = std::string(shm) + "/";
    struct Case {
        const char* name;
        std::string from;
    };
    const Case cases[] = {{"same file system", dir.path + "staged"}, {"other file system", other + "staged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir.path + "out.png";
        WriteFile(target, "old");
        WriteFile(c.from, std::string(200000, 'n'));
        EXPECT_EQ(platform::MoveFileOver(c.from, target), 0);
        EXPECT_EQ(ReadFile(target), std::string(200000, 'n'));
        EXPECT_FALSE(std::filesystem::exists(c.from));
        EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"out.png"});  // no temporary file left
    }
    // A source that is not there leaves the target as it was.
    EXPECT_EQ(platform::MoveFileOver(other + "missing", dir.path + "out.png"), ENOENT);
    EXPECT_EQ(ReadFile(dir.path + "out.png"), std::string(200000, 'n'));
    std::filesystem::remove_all(other);
}

// A claimed output name is committed without replacing a file that took the
// name meanwhile, on one file system and across two.
TEST(MoveFile, KeepExistingNeverReplacesTheTarget) {
    TempDir dir;
    char shm[] = "/dev/shm/pixmora-move-XXXXXX";
    ASSERT_NE(::mkdtemp(shm), nullptr);
    const std::string other = std::string(shm) + "/";
    for (const std::string& from : {dir.path + "staged", other + "staged"}) {
        SCOPED_TRACE(from);
        WriteFile(dir.path + "out.png", "theirs");
        WriteFile(from, "ours");
        EXPECT_EQ(platform::MoveFile(from, dir.path + "out.png", platform::AtTarget::KeepExisting), EEXIST);
        EXPECT_EQ(ReadFile(dir.path + "out.png"), "theirs");
        EXPECT_EQ(ReadFile(from), "ours");
        EXPECT_EQ(platform::MoveFile(from, dir.path + "free.png", platform::AtTarget::KeepExisting), 0);
        EXPECT_EQ(ReadFile(dir.path + "free.png"), "ours");
        EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{"free.png", "out.png"}));
        std::filesystem::remove(dir.path + "free.png");
    }
    std::filesystem::remove_all(other);
}
