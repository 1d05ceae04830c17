#include "engine/files/naming.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fakes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process_mark.h"

using namespace engine;
using fakes::TempDir;
using fakes::WriteFile;
using testsupport::ReadFile;
using testsupport::SortedNames;

TEST(OutputNaming, ExtensionsFollowTheFormatIndex) {
    struct Case { int index; const char* ext; };
    const Case cases[] = {
        {0, ".bmp"}, {1, ".emf"}, {2, ".wmf"}, {3, ".jpg"}, {4, ".png"},
        {5, ".gif"}, {6, ".tif"}, {7, ".pcx"}, {8, ".tif"}, {-1, ".tif"},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopExtension(c.index), c.ext) << c.index;
}

TEST(MakeNumberedPath, AppendsTheFirstFreeNumberWithAtLeastThreeDigits) {
    TempDir dir;
    WriteFile(dir.path + "report_0001.png", "x");
    EXPECT_EQ(MakeNumberedPath(dir.path + "report_0001.png"), dir.path + "report_0001001.png");
    WriteFile(dir.path + "report_0001001.png", "x");
    EXPECT_EQ(MakeNumberedPath(dir.path + "report_0001.png"), dir.path + "report_0001002.png");

    for (int n = 1; n <= 999; ++n) {
        char name[32];
        snprintf(name, sizeof name, "report%03d.tif", n);
        WriteFile(dir.path + name, "");
    }
    EXPECT_EQ(MakeNumberedPath(dir.path + "report.tif"), dir.path + "report1000.tif");
    EXPECT_EQ(MakeNumberedPath(dir.path + "noext"), dir.path + "noext001");
}

TEST(ReserveOutputPath, AFreeNameIsUsedUnderEveryPolicyWithoutAsking) {
    TempDir dir;
    int asked = 0;
    SaveAsPrompt prompt = [&](const std::string&, RendixFormat) {
        ++asked;
        return std::optional<std::string>("/elsewhere");
    };
    for (int policy : {0, 1, 2, 7})
        EXPECT_EQ(ReserveOutputPath(dir.path + "a.png", ExistingFilePolicyFromValue(policy), nullptr, prompt).Path(), dir.path + "a.png");
    EXPECT_EQ(asked, 0);
}

TEST(ReserveOutputPath, ATakenNameFollowsThePolicy) {
    TempDir dir;
    const std::string taken = dir.path + "a.png";
    WriteFile(taken, "x");
    int seenFormat = 0;
    SaveAsPrompt ok = [&](const std::string& candidate, RendixFormat format) {
        EXPECT_EQ(candidate, taken);
        seenFormat = format;
        return std::optional<std::string>(dir.path + "chosen");
    };
    SaveAsPrompt cancel = [](const std::string&, RendixFormat) { return std::optional<std::string>(); };
    auto reserve = [&](ExistingFilePolicy policy, const SaveAsPrompt& ask = {}, RendixFormat format = RENDIX_FORMAT_TIFF) {
        return ReserveOutputPath(taken, policy, nullptr, ask, format).Path();
    };

    EXPECT_EQ(reserve(ExistingFilePolicy_Overwrite), taken);
    EXPECT_EQ(reserve(ExistingFilePolicy_CreateNewFile), dir.path + "a001.png");
    EXPECT_EQ(reserve(ExistingFilePolicyFromValue(5)), dir.path + "a001.png");  // unknown values act as "Create new file"
    EXPECT_EQ(reserve(ExistingFilePolicy_AskAlways, ok, RENDIX_FORMAT_PNG), dir.path + "chosen");
    EXPECT_EQ(seenFormat, RENDIX_FORMAT_PNG);
    EXPECT_EQ(reserve(ExistingFilePolicy_AskAlways, cancel), dir.path + "a001.png");
    EXPECT_EQ(ReadFile(taken), "x");
}

TEST(ReserveOutputPath, ANameThatCannotBeReadStillCountsAsTaken) {
    TempDir dir;
    // A dangling link cannot be opened for reading, yet writing there would
    // create a file somewhere else.
    ASSERT_EQ(symlink((dir.path + "missing-target").c_str(), (dir.path + "a.png").c_str()), 0);
    EXPECT_EQ(ReserveOutputPath(dir.path + "a.png", ExistingFilePolicy_CreateNewFile, nullptr).Path(),
              dir.path + "a001.png");
    EXPECT_FALSE(platform::NameTaken(dir.path + "missing-target"));
    WriteFile(dir.path + "b.png", "x");
    ASSERT_EQ(chmod((dir.path + "b.png").c_str(), 0), 0);
    EXPECT_EQ(ReserveOutputPath(dir.path + "b.png", ExistingFilePolicy_CreateNewFile, nullptr).Path(),
              dir.path + "b001.png");
}

TEST(ReserveOutputPath, AClaimHoldsTheNameAndNothingAppearsUnderItUntilCommitted) {
    TempDir dir;
    const std::string candidate = dir.path + "x_0001.png";
    WriteFile(dir.path + "page", "image");
    {
        // Two conversions at once: the second sees the first's claim and numbers.
        ReservedOutput first = ReserveOutputPath(candidate, ExistingFilePolicy_CreateNewFile, nullptr);
        ReservedOutput second = ReserveOutputPath(candidate, ExistingFilePolicy_CreateNewFile, nullptr);
        EXPECT_EQ(first.Path(), candidate);
        EXPECT_EQ(second.Path(), dir.path + "x_0001001.png");
        // Only hidden claims: a stop now leaves no empty file under an output's name.
        EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{".x_0001.png.claim", ".x_0001001.png.claim", "page"}));
        EXPECT_EQ(first.Commit(dir.path + "page"), 0);
        // The second was never written: its claim goes with it.
    }
    EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{"x_0001.png"});
    EXPECT_EQ(ReadFile(candidate), "image");

    // A file that takes the claimed name meanwhile is never replaced.
    WriteFile(dir.path + "page", "image");
    ReservedOutput claim = ReserveOutputPath(dir.path + "y.png", ExistingFilePolicy_CreateNewFile, nullptr);
    WriteFile(dir.path + "y.png", "someone else's");
    EXPECT_EQ(claim.Commit(dir.path + "page"), EEXIST);
    EXPECT_EQ(ReadFile(dir.path + "y.png"), "someone else's");
    EXPECT_EQ(ReadFile(dir.path + "page"), "image");
    // Overwrite writes over what is there.
    ReservedOutput over = ReserveOutputPath(dir.path + "y.png", ExistingFilePolicy_Overwrite, nullptr);
    EXPECT_EQ(over.Commit(dir.path + "page"), 0);
    EXPECT_EQ(ReadFile(dir.path + "y.png"), "image");
}

TEST(ReserveOutputPath, ClaimsOfProcessesThatEndedAreSweptLivingOnesStand) {
    TempDir dir;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    auto claimBy = [&](const std::string& name, long pid, const std::string& on) {
        WriteFile(ClaimFileOf(dir.path + name), std::to_string(pid) + " " + on + "\n");
    };
    claimBy("dead.png", child, host);
    claimBy("other.png", child, "another-host");  // cannot be asked: stands
    claimBy("alive.png", getppid(), host);
    WriteFile(dir.path + ".notes.txt", "a hidden file of the user's");
    EXPECT_EQ(ReserveOutputPath(dir.path + "dead.png", ExistingFilePolicy_CreateNewFile, nullptr).Path(),
              dir.path + "dead.png");
    EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{".alive.png.claim", ".notes.txt", ".other.png.claim"}));
    EXPECT_EQ(ReserveOutputPath(dir.path + "alive.png", ExistingFilePolicy_CreateNewFile, nullptr).Path(),
              dir.path + "alive001.png");

    // A long name's claim still fits in a name, and two such names stay apart.
    const std::string longA = std::string(240, 'a') + "1.png", longB = std::string(240, 'a') + "2.png";
    EXPECT_NE(ClaimFileOf(longA), ClaimFileOf(longB));
    EXPECT_LE(ClaimFileOf(longA).size(), 255u);
    ReservedOutput a = ReserveOutputPath(dir.path + longA, ExistingFilePolicy_CreateNewFile, nullptr);
    ReservedOutput b = ReserveOutputPath(dir.path + longB, ExistingFilePolicy_CreateNewFile, nullptr);
    EXPECT_EQ(b.Path(), dir.path + longB);
}

namespace {

// A process that has ended (reaped), so its id names no process.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

std::string HostName() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

// A claim as this build writes it: "<pid> <host> <boot id> <start ticks> <pid namespace>".
std::string ClaimText(const platform::ProcessMark& mark) {
    return std::to_string(mark.pid) + " " + HostName() + " " + mark.boot + " " + std::to_string(mark.startTicks) +
           " " + mark.pidNamespace + "\n";
}

}  // namespace

// A claim is swept only when its owner is known to be gone: by its boot, its
// id or its start time. Claims of the build before, with the id and host
// alone, are judged by the id.
TEST(SweepAbandonedClaims, AClaimGoesOnlyWhenItsOwnerIsKnownToBeGone) {
    const platform::ProcessMark own = platform::OwnProcessMark();
    const pid_t ended = EndedProcess();
    auto mark = [&](auto change) {
        platform::ProcessMark m = own;
        change(m);
        return ClaimText(m);
    };
    struct Case {
        const char* what;
        std::string text;
        bool swept;
    };
    const Case cases[] = {
        {"this process", ClaimText(own), false},
        {"this id, started at another time", mark([](auto& m) { m.startTicks += 7; }), true},
        {"this id, another boot", mark([](auto& m) { m.boot = "6f0e4c8a-0000-4000-8000-000000000000"; }), true},
        {"an ended process", mark([&](auto& m) { m.pid = ended; }), true},
        {"another id namespace", mark([&](auto& m) { m.pid = ended; m.pidNamespace = "pid:[4026530000]"; }), false},
        {"another host", std::to_string(ended) + " another-host " + own.boot + " 1 " + own.pidNamespace + "\n", false},
        {"earlier build, living id", std::to_string(own.pid) + " " + HostName() + "\n", false},
        {"earlier build, ended id", std::to_string(ended) + " " + HostName() + "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(ClaimFileOf(dir.path + "x.png"), c.text);
        SweepAbandonedClaims(dir.path);
        EXPECT_EQ(SortedNames(dir.path), c.swept ? std::vector<std::string>{} : std::vector<std::string>{".x.png.claim"});
    }
}

// Two sweepers judge one stale claim abandoned; the second removes it and a
// fresh claim takes the name before the first acts. The first then finds the
// fresh claim, not the stale one, and leaves it.
TEST(SweepAbandonedClaims, TwoSweepersNeverRemoveTheFreshClaimThatFollowsAStaleOne) {
    TempDir dir;
    const std::string name = dir.path + "x.png";
    WriteFile(ClaimFileOf(name), std::to_string(EndedProcess()) + " " + HostName() + "\n");
    ReservedOutput fresh;
    int judged = 0;
    SweepAbandonedClaims(dir.path, [&](const std::string& claimFile) {
        ++judged;
        EXPECT_EQ(claimFile, ClaimFileOf(name));
        SweepAbandonedClaims(dir.path);  // the other sweeper, all the way through
        EXPECT_EQ(ReservedOutput::Claim(name, fresh), 0);
    });
    EXPECT_EQ(judged, 1);
    EXPECT_EQ(SortedNames(dir.path), std::vector<std::string>{".x.png.claim"});
    EXPECT_EQ(ReadFile(ClaimFileOf(name)), ClaimText(platform::OwnProcessMark()));
    // The fresh claim still holds the name against another claimer.
    ReservedOutput other;
    EXPECT_EQ(ReservedOutput::Claim(name, other), EEXIST);
}

// A run killed while copying an output where the file system has no unnamed
// files leaves a hidden partial copy beside its claim; the sweep takes both,
// but no partial copy of a name that is still claimed or still being written.
TEST(SweepAbandonedClaims, APartialCopyGoesWithTheClaimOfAnOwnerThatIsGone) {
    TempDir dir;
    const std::string dead = std::to_string(EndedProcess()) + " " + HostName() + "\n";
    const std::string longName = std::string(230, 'n') + ".png";
    WriteFile(ClaimFileOf(dir.path + "x.png"), dead);
    WriteFile(dir.path + ".x.png.k3v9x0qa.tmp", "half an image");
    WriteFile(ClaimFileOf(dir.path + longName), dead);
    WriteFile(platform::HiddenNameBeside(dir.path + longName, "tmp"), "half an image");
    WriteFile(ClaimFileOf(dir.path + "y.png"), ClaimText(platform::OwnProcessMark()));
    WriteFile(dir.path + ".y.png.abcd1234.tmp", "being copied by a living run");
    // Not partial copies: another pattern, and the user's own hidden file.
    WriteFile(dir.path + ".x.png.notes.tmp", "x");
    WriteFile(dir.path + ".x.png.backup", "x");
    // Being written by someone who took the name without a claim.
    const std::string writing = dir.path + ".x.png.w0w0w0w0.tmp";
    FILE* writer = fopen(writing.c_str(), "wb");
    ASSERT_NE(writer, nullptr);
    SweepAbandonedClaims(dir.path);
    fclose(writer);
    EXPECT_EQ(SortedNames(dir.path), (std::vector<std::string>{".x.png.backup", ".x.png.notes.tmp",
                                                               ".x.png.w0w0w0w0.tmp", ".y.png.abcd1234.tmp",
                                                               ".y.png.claim"}));
}

TEST(ReserveOutputPath, ARunsOwnNamesAreTakenWhateverThePolicy) {
    SaveAsPrompt ask = [&](const std::string&, RendixFormat) { return std::optional<std::string>(); };
    struct Case { ExistingFilePolicy policy; const SaveAsPrompt* ask; };
    const Case cases[] = {{ExistingFilePolicy_Overwrite, nullptr},
                          {ExistingFilePolicy_CreateNewFile, nullptr},
                          {ExistingFilePolicy_AskAlways, &ask}};
    for (const Case& c : cases) {
        TempDir out;
        RunOutputs run;
        ReservedOutput a = ReserveOutputPath(out.path + "x_0001.png", c.policy, &run, c.ask ? *c.ask : SaveAsPrompt{});
        WriteFile(out.path + "written", "first input");
        ASSERT_EQ(a.Commit(out.path + "written"), 0);
        // Written in a relative form, the same file is still the run's own.
        ReservedOutput b = ReserveOutputPath(out.path + "./x_0001.png", c.policy, &run, c.ask ? *c.ask : SaveAsPrompt{});
        EXPECT_EQ(a.Path(), out.path + "x_0001.png") << c.policy;
        EXPECT_EQ(b.Path(), out.path + "./x_0001001.png") << c.policy;
        EXPECT_EQ(ReadFile(a.Path()), "first input");
    }
}

TEST(KeptStructureFolder, ReplacesOnlyTheLeadingRootAndCreatesTheFolder) {
    struct Case { const char* folder; const char* root; const char* outputRoot; const char* expected; };
    const Case cases[] = {
        {"data/", "data/", "out/", "out/"},
        {"data/sub/", "data/", "out/", "out/sub/"},
        {"data/x/data/", "data/", "out/", "out/x/data/"},
        {"other/data/", "data/", "out/", "out/"},
        {"data/sub/", "data", "out", "out/sub/"},    // roots without their '/'
        {"data2/sub/", "data", "out", "out/"},       // a longer name is another folder
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string folder = KeptStructureFolder(dir.path + c.folder, dir.path + c.root, dir.path + c.outputRoot);
        EXPECT_EQ(folder, dir.path + c.expected) << c.folder;
        EXPECT_TRUE(platform::IsDirectory(folder)) << c.folder;
    }
}
