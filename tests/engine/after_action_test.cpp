#include "engine/conversion/after_action.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_fakes.h"
#include "platform/launch.h"
#include "platform/power.h"
#include "test_files.h"

using namespace engine;
using testsupport::FakeCommandPath;
using testsupport::RecordingRunner;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(AfterConversionAction, EachValueStartsItsCommandOrNothing) {
    TempDir dir;
    const std::string out = dir.path + "out put";  // an existing folder, no trailing slash
    ASSERT_TRUE(WriteFile(out + "/x.png", "x"));
    ScopedEnv session("XDG_SESSION_ID", "c7");
    struct Case {
        int action;
        std::string folder;
        std::vector<std::string> commands;
    };
    const std::vector<Case> cases = {
        {-1, out, {}},
        {0, out, {}},
        {1, "", {"systemctl poweroff"}},
        {2, out, {"systemctl suspend"}},
        {3, "", {"systemctl reboot"}},
        {4, "", {"loginctl terminate-session c7"}},
        {5, out, {}},  // "Exit Program": left to the caller
        {6, out, {"xdg-open file://" + dir.path + "out%20put"}},
        {6, out + "/", {"xdg-open file://" + dir.path + "out%20put/"}},
        {6, "", {}},                       // no folder text
        {6, dir.path + "missing", {}},     // not there
        {6, out + "/x.png", {}},           // a file, not a folder
        {6, "--help", {}},                 // a word that is no local folder
        {7, out, {}},
        {9, out, {}},
    };
    for (const Case& c : cases) {
        RecordingRunner runner;
        const AfterActionOutcome outcome = RunAfterConversionAction(c.action, c.folder);
        EXPECT_EQ(outcome.failure, "") << "action " << c.action;
        EXPECT_EQ(outcome.next, c.action == AfterExitProgram ? AfterActionResult::EndProgram : AfterActionResult::Done)
            << "action " << c.action;
        EXPECT_EQ(runner.Commands(), c.commands) << "action " << c.action << " folder " << c.folder;
        for (const RecordingRunner::Call& call : runner.Calls()) {
            // Power actions are waited for; the folder opener is left running on its own.
            const auto expected = c.action == 6 ? platform::LaunchMode::Detached : platform::LaunchMode::Wait;
            EXPECT_EQ(call.mode, expected) << "action " << c.action;
        }
    }
}

// The session id goes to loginctl as one argument, never split or
// interpreted; without one, the caller's own session is named "self" instead
// of passing an empty id.
TEST(AfterConversionAction, LogOffNamesTheSessionAsOneArgument) {
    const struct {
        const char* value;  // nullptr: the variable is not set
        const char* argument;
    } cases[] = {{"7; reboot", "7; reboot"}, {"", "self"}, {nullptr, "self"}};
    for (const auto& c : cases) {
        ScopedEnv session("XDG_SESSION_ID", c.value);
        RecordingRunner runner;
        EXPECT_EQ(RunAfterConversionAction(AfterLogOff, "").next, AfterActionResult::Done);
        ASSERT_EQ(runner.Calls().size(), 1u);
        EXPECT_EQ(runner.Calls()[0].argv, (std::vector<std::string>{"loginctl", "terminate-session", c.argument}))
            << (c.value ? c.value : "(unset)");
    }
}

// The real runner, with fake systemctl, loginctl and xdg-open as the only
// programs on PATH.
TEST(AfterConversionAction, RealCommandsReachFakeProgramsOnPath) {
    TempDir dir;
    ScopedEnv session("XDG_SESSION_ID", "42");
    FakeCommandPath fakes;
    for (int action : {1, 2, 3, 4}) EXPECT_EQ(RunAfterConversionAction(action, "").failure, "");
    EXPECT_EQ(fakes.Lines(), (std::vector<std::string>{"systemctl poweroff", "systemctl suspend",
                                                       "systemctl reboot", "loginctl terminate-session 42"}));
    EXPECT_EQ(RunAfterConversionAction(AfterOpenOutput, dir.path).next, AfterActionResult::Done);
    const std::vector<std::string> lines = fakes.WaitForLines(5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "xdg-open file://" + dir.path);
}

TEST(PowerActions, ReportWhetherTheCommandAcceptedTheRequest) {
    {
        FakeCommandPath accepting;
        for (const platform::PowerRequest& request : {platform::ShutDownComputer(), platform::StandByComputer(),
                                                      platform::RestartComputer(), platform::LogOffUser()})
            EXPECT_TRUE(request.Accepted()) << request.command << ": " << request.status;
    }
    FakeCommandPath refusing(true);
    const platform::PowerRequest refused = platform::ShutDownComputer();
    EXPECT_FALSE(refused.Accepted());
    EXPECT_EQ(refused.command, "systemctl poweroff");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refusing.Lines(), std::vector<std::string>{"systemctl poweroff"});
}

// A refused request ends like "Do Nothing", but says which command failed and how.
TEST(AfterConversionAction, AFailedPowerActionNamesItsCommandAndStatus) {
    ScopedEnv session("XDG_SESSION_ID", "c2");
    {
        FakeCommandPath refusing(true);
        const struct {
            int action;
            const char* failure;
        } cases[] = {
            {AfterShutDown, "Shut Down failed: systemctl poweroff ended with exit status 1"},
            {AfterStandBy, "Stand By failed: systemctl suspend ended with exit status 1"},
            {AfterRestart, "Restart failed: systemctl reboot ended with exit status 1"},
            {AfterLogOff, "Log Off failed: loginctl terminate-session c2 ended with exit status 1"},
        };
        for (const auto& c : cases) {
            const AfterActionOutcome outcome = RunAfterConversionAction(c.action, "");
            EXPECT_EQ(outcome.next, AfterActionResult::Done);
            EXPECT_EQ(outcome.failure, c.failure);
        }
    }
    // Not there at all: the runner's -1.
    RecordingRunner missing(-1);
    EXPECT_EQ(RunAfterConversionAction(AfterLogOff, "").failure,
              "Log Off failed: loginctl terminate-session c2 could not be started or was ended by a signal");
}
