// argv rebuilt into the command tail, and the whole way from argv to options.
#include "cli/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "argument_vector.h"
#include "cli/options.h"
#include "print_options.h"

namespace {

// An argument vector "morapixcli", args...
testsupport::ArgumentVector Argv(std::vector<std::string> args) {
    args.insert(args.begin(), "morapixcli");
    return testsupport::ArgumentVector(std::move(args));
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
        testsupport::ArgumentVector argv = Argv(c.args);
        EXPECT_EQ(cli::BuildCommandTail(argv.Count(), argv.Data()), c.tail);
    }
}

TEST(ParseArguments, ReadsTheRebuiltTail) {
    testsupport::ArgumentVector argv = Argv({"-o", "/tmp/out dir", "-i", "a.pcl", "-b", " 8", "-i", "/in/x y.pcl"});
    cli::ParseOutcome outcome = cli::ParseArguments(argv.Count(), argv.Data());
    EXPECT_EQ(outcome.result, cli::ParseResult::Parsed);
    EXPECT_EQ(outcome.options.outputFolder, "/tmp/out dir");
    EXPECT_EQ(outcome.options.colorDepth, 8);
    EXPECT_EQ(outcome.inputArguments, (cli::InputArguments{"a.pcl", "/in/x y.pcl"}));

    // A folder argument ending in "/" or "\" keeps it, and the options after it count.
    argv = Argv({"-i", "/in dir/", "-o", "C:\\out dir\\", "-m"});
    outcome = cli::ParseArguments(argv.Count(), argv.Data());
    EXPECT_EQ(outcome.inputArguments, (cli::InputArguments{"/in dir/"}));
    EXPECT_EQ(outcome.options.outputFolder, "C:\\out dir\\");
    EXPECT_EQ(outcome.options.multiPage, 1);
}

TEST(ParseArguments, NoArgumentsShowHelp) {
    testsupport::ArgumentVector argv = Argv({});
    const cli::ParseOutcome outcome = cli::ParseArguments(argv.Count(), argv.Data());
    EXPECT_EQ(outcome.result, cli::ParseResult::Empty);
    EXPECT_EQ(outcome.helpRequests, 1);
}

}  // namespace
