// The login autostart entry: where it goes, how the program path is quoted,
// and removal.
#include "platform/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/files.h"
#include "test_files.h"

using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Points XDG_CONFIG_HOME somewhere for one test and restores it.
class ConfigHome {
public:
    // Copies any existing value into old_ before setenv overwrites it, so the destructor can put
    // it back.
    explicit ConfigHome(const std::string& value) {
        if (const char* old = getenv("XDG_CONFIG_HOME")) old_ = old, hadOld_ = true;
        setenv("XDG_CONFIG_HOME", value.c_str(), 1);
    }
    // Unsets the variable when it was absent before, rather than leaving it set to an empty
    // string, so later tests see the same environment.
    ~ConfigHome() {
        if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::string old_;
    // Tells an unset variable apart from one set to an empty string.
    bool hadOld_ = false;
};

}  // namespace

// Each special character is escaped in two layers: a backslash inside the quotes, then every
// backslash doubled. One backslash in the path therefore becomes four, and "$" becomes two
// backslashes before "$". A percent sign is doubled instead.
TEST(DesktopExecValue, QuotesThePathSoNoPartOfItIsTakenAsAnArgumentOrFieldCode) {
    struct Case { const char* path; const char* exec; };
    const Case cases[] = {
        {"/opt/pixmora/morapix", R"("/opt/pixmora/morapix")"},
        {"/home/a b/morapix", R"("/home/a b/morapix")"},
        {"/x/100%/morapix", R"("/x/100%%/morapix")"},
        {"/x/$HOME`id`/\"q\"", R"("/x/\\$HOME\\`id\\`/\\"q\\"")"},
        {"/x/back\\slash", R"("/x/back\\\\slash")"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::DesktopExecValue(c.path), c.exec) << c.path;
    // A line break would start a new key of the entry.
    EXPECT_EQ(platform::DesktopExecValue("/x/a\nExec=evil"), "");
}

TEST(AutostartEntry, IsWrittenUnderTheConfigHomeAndRemovedAgain) {
    TempDir dir;
    ConfigHome home(dir.path + "config");
    const std::string entry = dir.path + "config/autostart/pixmora-converter.desktop";
    EXPECT_EQ(platform::AutostartEntryPath("pixmora-converter.desktop"), entry);

    ASSERT_TRUE(platform::WriteAutostartEntry("pixmora-converter.desktop", "Pixmora Converter", "/opt/p q/morapix"));
    EXPECT_EQ(ReadFile(entry), "[Desktop Entry]\nType=Application\nName=Pixmora Converter\n"
                               "Exec=\"/opt/p q/morapix\"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // The path with a line break is refused, and the entry written just before must survive the
    // refusal unchanged.
    EXPECT_FALSE(platform::WriteAutostartEntry("pixmora-converter.desktop", "Pixmora Converter", "/x/a\nb"));
    EXPECT_TRUE(platform::NameTaken(entry));  // a refused path leaves the entry as it was

    EXPECT_TRUE(platform::RemoveAutostartEntry("pixmora-converter.desktop"));
    EXPECT_FALSE(platform::NameTaken(entry));
    // A second removal, with nothing left to remove, still reports success.
    EXPECT_TRUE(platform::RemoveAutostartEntry("pixmora-converter.desktop"));  // already gone: no error
}

// A relative XDG_CONFIG_HOME is not used; the path falls back to $HOME/.config.
TEST(AutostartEntry, ARelativeConfigHomeIsIgnored) {
    ConfigHome home("relative/config");
    const char* userHome = getenv("HOME");
    ASSERT_NE(userHome, nullptr);
    EXPECT_EQ(platform::AutostartEntryPath("e.desktop"), std::string(userHome) + "/.config/autostart/e.desktop");
}
