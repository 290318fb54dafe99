// Profiles that follow the program in front, in the real program: a test
// client plays the window manager and points the root window's
// _NET_ACTIVE_WINDOW at windows of two test programs in turn, and the mouse
// gets the profile each rule names, except while an edit is unsaved.
#include "e2e_fixture.h"

#include "core/profile/ini_file.h"
#include "core/profile/program_rules.h"

// After the test headers: Xlib's macros (None, Status) would clash with theirs.
#include "active_window_client.h"

namespace {

using namespace e2e;

class FollowProgramTest : public ProgramTest {
protected:
    std::string StatusLine()
    {
        const fs::path out = dir / "status.out";
        const pid_t pid = Spawn({(dir / "kvo-tarvo").string(), "--status"}, env, out.string());
        if (pid <= 0 || WaitFor(pid, 20s) != 0)
            return {};
        return Tool({"cat", out.string()});
    }
    std::string CurConfig() { return ReadIniString(RealFileSystem(), config, "Init", "CurConfig"); }
};

TEST_F(FollowProgramTest, TheMouseFollowsTheRulesButNotOverUnsavedEdits)
{
    // Two test programs: one matched by its executable's name, one by WM_CLASS.
    fs::copy_file("/bin/sleep", dir / "alphagame");
    const pid_t game = StartHelper({(dir / "alphagame").string(), "600"});
    const pid_t editor = StartHelper({"sleep", "600"});
    ASSERT_GT(game, 0);
    ASSERT_GT(editor, 0);

    ProgramRules rules;
    rules.enabled = true;
    rules.rules = {{"alphagame", 3}, {"BetaEditor", 2}};
    ASSERT_TRUE(SaveProgramRules(RealFileSystem(), config, rules, nullptr));
    ASSERT_EQ(CurConfig(), "1");
    StartProgram();

    TestClient client(xvfb->display);
    ASSERT_TRUE(client.Open());
    const Window gameWindow = client.Create("alphawin", "AlphaWin", game);
    const Window editorWindow = client.Create("betaeditor", "BetaEditor", editor);
    const Window otherWindow = client.Create("other", "Other", editor + 100000);

    client.Activate(gameWindow);
    ASSERT_TRUE(WaitUntil([&] { return CurConfig() == "3"; }, 10s)) << "the game's rule gives profile 3";
    EXPECT_TRUE(WaitUntil([&] { return Mouse("state").find("\"level\":1,") != std::string::npos; })) << Mouse("state");
    client.Activate(editorWindow);
    ASSERT_TRUE(WaitUntil([&] { return CurConfig() == "2"; }, 10s)) << "the editor's class gives profile 2";
    const std::string editorState = Mouse("state");
    EXPECT_NE(StatusLine().find("\"profile\":2,"), std::string::npos);
    client.Activate(otherWindow);  // no rule, none for other programs: left as it is

    // An edit on screen nobody saved holds the switch, and the status line
    // (and the status command) says why.
    ClickEntry(42);  // DPI level 2 of profile 2, which starts at level 1
    ASSERT_TRUE(WaitUntil([&] { return StatusLine().find("\"unsavedEdits\":true,") != std::string::npos; }, 10s));
    client.Activate(gameWindow);
    EXPECT_TRUE(WaitUntil(
        [&] { return StatusLine().find("\"switchHeld\":\"有未保存的修改，未切换到配置 3\"") != std::string::npos; },
        10s))
        << StatusLine();
    EXPECT_EQ(CurConfig(), "2");
    EXPECT_EQ(Mouse("state"), editorState);

    // Saved, the next change of program switches again.
    ClickEntry(0);
    ASSERT_TRUE(WaitUntil([&] { return StatusLine().find("\"unsavedEdits\":false,") != std::string::npos; }, 10s));
    client.Activate(editorWindow);
    client.Activate(gameWindow);
    EXPECT_TRUE(WaitUntil([&] { return CurConfig() == "3"; }, 10s));
    EXPECT_TRUE(WaitUntil([&] { return StatusLine().find("\"switchHeld\":\"\"") != std::string::npos; }, 10s));
    Screenshot("follow-program.png");
}

TEST_F(FollowProgramTest, RuleNamesReadTheSameAfterTheDialogSavesThem)
{
    // Names a hand edit gave quotes of their own and a trailing blank the
    // INI read rules would trim.
    ASSERT_TRUE(UpdateIniFile(RealFileSystem(), config, [](IniFile& file) {
        file.Set(kProgramRulesSection, "Count", "2");
        file.Set(kProgramRulesSection, "Program1", "''steam''");
        file.Set(kProgramRulesSection, "Profile1", "3");
        file.Set(kProgramRulesSection, "Program2", "\"game\f\"");
        file.Set(kProgramRulesSection, "Profile2", "2");
    }));
    const ProgramRules before = LoadProgramRules(RealFileSystem(), config);
    ASSERT_EQ(before.rules.size(), 2u);
    StartProgram();

    // The window menu's rules dialog, accepted as it stands, saves the rules.
    const auto loaded = fs::last_write_time(config);
    Tool({"xdotool", "windowfocus", "--sync", window});
    Tool({"xdotool", "key", "--window", window, "alt+space"});
    std::this_thread::sleep_for(300ms);
    Tool({"xdotool", "key", "p"});
    ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows("--name", "^按程序切换配置$").empty(); }, 10s))
        << "the rules dialog did not open";
    const std::string dialog = VisibleWindows("--name", "^按程序切换配置$").front();
    Tool({"xdotool", "windowfocus", "--sync", dialog});
    Tool({"xdotool", "key", "--window", dialog, "Return"});
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(config) != loaded; }, 10s)) << "nothing was saved";
    const ProgramRules after = LoadProgramRules(RealFileSystem(), config);
    ASSERT_EQ(after.rules.size(), 2u);
    EXPECT_EQ(after.rules[0].program, before.rules[0].program);
    EXPECT_EQ(after.rules[1].program, before.rules[1].program);
    CloseThroughWindowMenu();
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

}  // namespace

namespace {

// The rules dialog worked with keys: a rule added by name (with its button
// or with Enter, which leaves the dialog open) is the selected one, so the
// profile chosen next is the new rule's.
TEST_F(FollowProgramTest, TheProfileChosenAfterAddingARuleIsTheNewRules)
{
    StartProgram();
    Tool({"xdotool", "windowfocus", "--sync", window});
    Tool({"xdotool", "key", "alt+space"});
    std::this_thread::sleep_for(300ms);
    Tool({"xdotool", "key", "p"});
    std::vector<std::string> dialog;
    ASSERT_TRUE(WaitUntil([&] { return !(dialog = VisibleWindows("--name", "^按程序切换配置$")).empty(); }))
        << "the rules dialog did not open";
    Tool({"xdotool", "windowfocus", "--sync", dialog.front()});
    // A name added with its button, then profile 4 in the profile box; a
    // second name added with Enter, then profile 5; then OK.
    Tool({"xdotool", "key", "--delay", "60", "alt+n"});
    Tool({"xdotool", "type", "steam"});
    Tool({"xdotool", "key", "--delay", "60", "alt+a", "alt+p", "Down", "Down", "Down", "alt+n"});
    Tool({"xdotool", "type", "xterm"});
    Tool({"xdotool", "key", "--delay", "60", "Return"});
    EXPECT_FALSE(VisibleWindows("--name", "^按程序切换配置$").empty()) << "Enter in the name closed the dialog";
    Tool({"xdotool", "key", "--delay", "60", "alt+p", "Down", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--name", "^按程序切换配置$").empty(); }))
        << "the dialog stayed open";
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadIniString(RealFileSystem(), config, "KvoProgramProfiles", "Program1") == "steam"; }));
    EXPECT_EQ(ReadIniString(RealFileSystem(), config, "KvoProgramProfiles", "Profile1"), "4")
        << "the profile chosen after the add did not go to the new rule";
    EXPECT_EQ(ReadIniString(RealFileSystem(), config, "KvoProgramProfiles", "Program2"), "xterm");
    EXPECT_EQ(ReadIniString(RealFileSystem(), config, "KvoProgramProfiles", "Profile2"), "5");
}

}  // namespace
