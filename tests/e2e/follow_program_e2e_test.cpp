// Profiles that follow the program in front, in the real program: a test
// client plays the window manager and points the root window's
// _NET_ACTIVE_WINDOW at windows of two test programs in turn, and the mouse
// gets the profile each rule names, except while an edit is unsaved.
#include "e2e_fixture.h"

#include "core/profile/ini_file.h"
#include "core/profile/program_rules.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace e2e;

// A window of a test program: WM_CLASS and the program's pid, as a toolkit
// sets them.
class TestClient {
public:
    explicit TestClient(const std::string& display) : m_display(XOpenDisplay(display.c_str())) { }
    ~TestClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Open() const { return m_display != nullptr; }

    Window Create(const char* instance, const char* cls, pid_t pid)
    {
        const Window w = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(cls)};
        XSetClassHint(m_display, w, &hint);
        const unsigned long value = static_cast<unsigned long>(pid);
        XChangeProperty(m_display, w, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(m_display, False);
        return w;
    }

    void Activate(Window w)
    {
        const unsigned long value = w;
        XChangeProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False),
            XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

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
