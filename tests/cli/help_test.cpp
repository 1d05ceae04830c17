// The help the program prints for -? and an empty command line.
#include "cli/help.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/option_tables.h"

namespace {

TEST(HelpText, NamesEveryOptionAndValue) {
    const std::string help = cli::HelpText();
    EXPECT_EQ(help.rfind("Usage: morapixcli", 0), 0u);
    for (const cli::OptionEntry& entry : cli::OptionTable())
        EXPECT_NE(help.find(std::string("  -") + entry.letter + " "), std::string::npos) << entry.letter;
    for (const cli::TypeName& name : cli::TypeNames()) EXPECT_NE(help.find(name.name), std::string::npos);
    for (const cli::CompressionName& name : cli::CompressionNames())
        EXPECT_NE(help.find(name.name), std::string::npos);
    for (const engine::ColorDepth& depth : engine::kColorDepths)
        EXPECT_NE(help.find(depth.meaning), std::string::npos) << depth.commandLineCode;
    // "  --  " is the line for the end-of-options marker.
    EXPECT_NE(help.find("  --  "), std::string::npos);
}

TEST(HelpFilePath, IsHelpHtmlInTheProgramFolder) {
    const std::string path = cli::HelpFilePath();
    // The size check keeps substr(size - 10) in range; "/help.html" is 10 characters long.
    ASSERT_GT(path.size(), std::string("/help.html").size());
    EXPECT_EQ(path.substr(path.size() - 10), "/help.html");
    // The path is absolute.
    EXPECT_EQ(path.front(), '/');
}

}  // namespace
