// The autostart entry that starts the program at login: where it goes, and
// an Exec line that runs the program at whatever path it was installed.
#include "core/profile/login_start.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginStart, EntryGoesIntoTheAutostartFolderOfTheConfigHome)
{
    struct Case {
        const char* xdgConfigHome;
        const char* path;
    } cases[] = {
        {"", "/home/u/.config/autostart/kvo-tarvo.desktop"},
        {"/cfg/", "/cfg/autostart/kvo-tarvo.desktop"},
        {"relative", "/home/u/.config/autostart/kvo-tarvo.desktop"},
    };
    for (const Case& c : cases) {
        LocationFacts facts;
        facts.xdgConfigHome = c.xdgConfigHome;
        facts.home = "/home/u";
        EXPECT_EQ(AutostartEntryPath(facts), c.path) << c.xdgConfigHome;
    }
}

TEST(LoginStart, ExecRunsTheProgramInTheBackgroundWhateverItsPath)
{
    // The Exec value as it stands in the file: quoting for Exec, then the
    // desktop file's own escaping of backslashes on top.
    struct Case {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/kvo-tarvo", "/usr/bin/kvo-tarvo --background"},
        {"/home/u/my programs/kvo-tarvo", R"("/home/u/my programs/kvo-tarvo" --background)"},
        {"/opt/$HOME/kvo", R"("/opt/\\$HOME/kvo" --background)"},
        {"/opt/a\"b/kvo", R"("/opt/a\\"b/kvo" --background)"},
        {"/opt/a\\b/kvo", R"("/opt/a\\\\b/kvo" --background)"},
        {"/opt/100%/kvo", "/opt/100%%/kvo --background"},
        {"/opt/it's/kvo", R"("/opt/it's/kvo" --background)"},
        {"/opt/a\nb/kvo", R"("/opt/a\nb/kvo" --background)"},
        {"/opt/岚枢/kvo-tarvo", "/opt/岚枢/kvo-tarvo --background"},
    };
    for (const Case& c : cases) {
        const std::string text = AutostartEntryText(c.program);
        EXPECT_NE(text.find("\nExec=" + std::string(c.exec) + "\n"), std::string::npos) << c.program << "\n" << text;
    }
    const std::string text = AutostartEntryText("/usr/bin/kvo-tarvo");
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nTerminal=false\n"), std::string::npos);
}

}  // namespace
