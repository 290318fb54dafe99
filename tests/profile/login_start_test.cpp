// The autostart entry that starts the program at login: where it goes, and
// an Exec line that runs the program at whatever path it was installed.
#include "core/profile/login_start.h"

#include "support/child_process.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

// XDG_CONFIG_HOME counts only when it is an absolute path. Both the empty and the relative value
// fall back to .config under the home folder, and the trailing slash of "/cfg/" is not doubled in
// the result.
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
        // The raw path as the file system knows it. For /opt/$HOME/kvo, quoting for Exec gives
        // \$HOME and the file's escaping then doubles that backslash, hence \\$HOME in the raw
        // string below.
        const char* program;
        // In a raw string \n is a backslash and an n, so a newline in the path must never reach
        // the file as a real line break. A path with a percent sign has it doubled and stands
        // behind nice, not as the first word.
        const char* exec;
    } cases[] = {
        {"/usr/bin/kvo-tarvo", "/usr/bin/kvo-tarvo --background"},
        {"/home/u/my programs/kvo-tarvo", R"("/home/u/my programs/kvo-tarvo" --background)"},
        {"/opt/$HOME/kvo", R"("/opt/\\$HOME/kvo" --background)"},
        {"/opt/a\"b/kvo", R"("/opt/a\\"b/kvo" --background)"},
        {"/opt/a\\b/kvo", R"("/opt/a\\\\b/kvo" --background)"},
        {"/opt/100%/kvo", "nice -n 0 -- /opt/100%%/kvo --background"},
        {"/opt/it's/kvo", R"("/opt/it's/kvo" --background)"},
        {"/opt/a\nb/kvo", R"("/opt/a\nb/kvo" --background)"},
        {"/opt/岚枢/kvo-tarvo", "/opt/岚枢/kvo-tarvo --background"},
    };
    for (const Case& c : cases) {
        const std::string text = AutostartEntryText(c.program);
        // The newlines on both sides pin a whole line, so text left over after --background would
        // fail the search.
        EXPECT_NE(text.find("\nExec=" + std::string(c.exec) + "\n"), std::string::npos) << c.program << "\n" << text;
    }
    const std::string text = AutostartEntryText("/usr/bin/kvo-tarvo");
    // rfind from position 0 can only match at the very start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nTerminal=false\n"), std::string::npos);
}

class LoginStartLoaderTest : public TempFolderTest { };

TEST_F(LoginStartLoaderTest, GlibsLoaderStartsTheProgramAtEveryPath)
{
    // GNOME's autostart loads the entry through GLib's Gio.DesktopAppInfo;
    // a test program at each path records the arguments it was started with.
    const char* python = "/usr/bin/python3";
    const char* source = std::getenv("KVO_SOURCE_DIR");
    const std::string probe = std::string(source ? source : ".") + "/tests/profile/desktop_entry_launch.py";
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + m_dir};
    // The access check comes first, so nothing is spawned when python3 is absent. A failed import
    // of gi exits with a non-zero code and skips the test too.
    if (access(python, X_OK) != 0
        || child_process::WaitFor(child_process::Spawn({python, "-c", "import gi"}, env), std::chrono::seconds(10))
            != 0)
        GTEST_SKIP() << "python3-gi is missing (bash scripts/setup.sh installs it)";

    const std::string folders[] = {"100%", "%u", "a%%b", "a=b%", "my programs", "say \"hi\"", "it's", "$HOME",
        "back\\slash", "back`tick", "a;b&c", "new\nline", "tab\there", "岚枢", "~", "a%b c"};
    const std::string argvFile = PathOf("argv");
    int index = 0;
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        // The running index keeps the folders apart and becomes part of the name, as in "0100%" or
        // "1%u".
        const std::string program = PathOf(std::to_string(index++) + folder) + "/kvo-tarvo";
        std::filesystem::create_directories(std::filesystem::path(program).parent_path());
        // Each argument ends in a zero byte, because the paths themselves may hold spaces and
        // newlines.
        WriteBytes(program, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + argvFile + "'\n");
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
        const std::string entry = PathOf("kvo-tarvo.desktop");
        WriteBytes(entry, AutostartEntryText(program));
        // Without this, the record of the previous path could stand in for a program that did not
        // start.
        std::filesystem::remove(argvFile);

        const std::string out = PathOf("probe.out");
        const pid_t pid = child_process::Spawn({python, probe, entry, argvFile}, env, out);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(child_process::WaitFor(pid, std::chrono::seconds(15)), 0);
        EXPECT_EQ(ReadBytes(out), "started\n") << ReadBytes(entry);
        // The length is given because the literal holds zero bytes: 1 + 12 for --background + 1 =
        // 14.
        EXPECT_EQ(ReadBytes(argvFile), program + std::string("\0--background\0", 14)) << ReadBytes(entry);
    }
}

}  // namespace
