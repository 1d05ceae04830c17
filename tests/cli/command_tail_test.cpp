// argv rebuilt into the command tail, and the whole way from argv to options.
#include "cli/command_tail.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "print_options.h"

namespace {

// An argument vector "morapixcli", args..., null. The strings live in a
// process-wide store, so the pointers stay valid after the arguments given
// (often a temporary list) are gone.
std::vector<const char*> Argv(const std::vector<std::string>& args) {
    static std::vector<std::unique_ptr<std::string>> store;
    std::vector<const char*> argv{"morapixcli"};
    for (const std::string& a : args) {
        store.push_back(std::make_unique<std::string>(a));
        argv.push_back(store.back()->c_str());
    }
    argv.push_back(nullptr);
    return argv;
}

TEST(BuildCommandTail, QuotesEmptyArgumentsAndArgumentsWithBlanks) {
    struct Case { std::vector<std::string> args; const char* tail; };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"-x", "300"}, "-x 300"},
        {{"-o", "/tmp/out dir", "-i", "a.pcl"}, "-o \"/tmp/out dir\" -i a.pcl"},
        {{"-o", ""}, "-o \"\""},
        {{" lead", "trail "}, "\" lead\" \"trail \""},
        {{"a\tb"}, "a\tb"},               // a tab is no blank
        {{"a\"b"}, "a\"b"},               // nothing is escaped
    };
    for (const Case& c : cases) {
        const std::vector<const char*> argv = Argv(c.args);
        EXPECT_EQ(cli::BuildCommandTail(static_cast<int>(argv.size() - 1), argv.data()), c.tail);
    }
}

TEST(ParseArguments, ReadsTheRebuiltTail) {
    std::vector<const char*> argv = Argv({"-o", "/tmp/out dir", "-i", "a.pcl", "-b", " 8", "-i", "/in/x y.pcl"});
    cli::ParseOutcome outcome = cli::ParseArguments(static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(outcome.result, cli::ParseResult::Parsed);
    EXPECT_EQ(outcome.options.outputFolder, "/tmp/out dir");
    EXPECT_EQ(outcome.options.colorDepth, 8);
    EXPECT_EQ(outcome.inputArguments, (cli::InputArguments{"a.pcl", "/in/x y.pcl"}));

    // A folder argument ending in "/" or "\" keeps it, and the options after it count.
    argv = Argv({"-i", "/in dir/", "-o", "C:\\out dir\\", "-m"});
    outcome = cli::ParseArguments(static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(outcome.inputArguments, (cli::InputArguments{"/in dir/"}));
    EXPECT_EQ(outcome.options.outputFolder, "C:\\out dir\\");
    EXPECT_EQ(outcome.options.multiPage, 1);
}

TEST(ParseArguments, NoArgumentsShowHelp) {
    const std::vector<const char*> argv = Argv({});
    const cli::ParseOutcome outcome = cli::ParseArguments(1, argv.data());
    EXPECT_EQ(outcome.result, cli::ParseResult::Empty);
    EXPECT_EQ(outcome.helpRequests, 1);
}

}  // namespace
