// help.html as built: the whole command-line help inside, internal links that
// lead somewhere, and every element closed in order.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/help.h"
#include "test_files.h"

namespace {

// Reads the whole built page, named by HELP_PAGE.
std::string Page() { return testsupport::ReadFile(HELP_PAGE); }

// Escapes the four characters HTML reserves in text; "&" is replaced per character, so nothing is
// escaped twice. Worked case: a<"b" becomes a&lt;&quot;b&quot;.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

TEST(HelpPage, HoldsTheCommandLineHelpWordForWord) {
    const std::string page = Page();
    // The escaped help must sit inside a pre element, with the tags right against it. The
    // placeholder must be gone, so it was substituted.
    EXPECT_NE(page.find("<pre>\n" + EscapeHtml(cli::HelpText()) + "</pre>"), std::string::npos);
    EXPECT_EQ(page.find("@MORAPIXCLI_HELP@"), std::string::npos);
}

TEST(HelpPage, EveryInternalLinkHasItsTarget) {
    const std::string page = Page();
    std::set<std::string> ids;
    // Every id is collected first, and a duplicate counts as a failure.
    const std::regex id(R"re(\bid="([^"]+)")re");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), id); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(ids.insert((*it)[1]).second) << "id twice: " << (*it)[1];
    const std::regex href(R"re(href="#([^"]+)")re");
    int links = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator(); ++it, ++links)
        EXPECT_TRUE(ids.count((*it)[1])) << "no target for #" << (*it)[1];
    // At least one link must match, so a pattern that finds nothing does not pass silently.
    EXPECT_GT(links, 0);
}

TEST(HelpPage, ElementsAreClosedInOrder) {
    const std::string page = Page();
    // Void elements and the doctype take no closing tag, so they are skipped.
    const std::set<std::string> empty = {"meta", "br", "img", "hr", "link", "!DOCTYPE"};
    std::vector<std::string> open;
    const std::regex tag(R"(<(/?)(!?[A-Za-z0-9]+)[^>]*>)");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[2];
        if (empty.count(name)) continue;
        // An opening tag is pushed and a closing one must match the top; in <p><b></p>, for
        // example, </p> fails because it closes <b>.
        if ((*it)[1] == "") {
            open.push_back(name);
            continue;
        }
        ASSERT_FALSE(open.empty()) << "</" << name << "> closes nothing";
        ASSERT_EQ(open.back(), name) << "</" << name << "> closes <" << open.back() << ">";
        open.pop_back();
    }
    EXPECT_TRUE(open.empty()) << "<" << open.back() << "> is never closed";
}

}  // namespace
