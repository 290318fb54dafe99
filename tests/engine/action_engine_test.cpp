/*
 * Runs single passes of the action engine against a fake mouse and recording ports, and checks
 * what a button event causes: key input, shell actions, DPI reports, lines in config.ini and
 * window refreshes. Two profiles are in play, the edited one and the applied copy the engine
 * reads, and several tests make them differ on purpose to show which one decides. A test fills the
 * edited profile, publishes it with SetButtons, adjusts the copy if it needs to, then calls
 * RunActionPass with an event code. Where window work is queued, the test must run it itself
 * before the edited profile and the file follow.
 */
#include "engine_fixture.h"
#include "support/test_ports.h"

#include "core/engine/system_actions.h"

#include <algorithm>
#include <fstream>

// Adds an opened mouse device and a way to publish button codes to the shared engine fixture.
class ActionEngineTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(m_device.Open());
        // Drops whatever opening the device logged, so Reports() holds only what the test itself
        // caused.
        m_mouse->Model().ClearLog();
    }

    // Sets the buttons of the profile and publishes it as applied (without
    // sending anything), as the action thread reads only the applied copy.
    void SetButtons(std::initializer_list<int> codes)
    {
        // Codes land from index 1, matching the button numbers; index 0 is left alone, and a
        // shorter list would leave the remaining buttons as they were.
        int button = 1;
        for (int code : codes)
            profile.buttonFunctions[button++] = code;
        // This replaces the whole applied copy, so a test that alters the copy with applied.Update
        // must do so after SetButtons, or its change is lost.
        applied.Publish(AppliedCopyOf(profile));
    }

    std::vector<std::vector<uint8_t>> Reports() const { return m_mouse->Model().AcceptedReports(); }
};

TEST_F(ActionEngineTest, EventCodeSelectsTheButtonByItsDeviceNumber)
{
    // Buttons 1..6 open the computer folder, lock, calculator, terminal,
    // computer folder and calculator; 4 and 5 are crossed in the codes.
    SetButtons({36, 37, 38, 39, 36, 38});
    struct Case {
        uint8_t code;
        std::vector<std::string> actions;
    };
    // For example 0xF5 picks button 4, whose code 39 opens the terminal, while 0xF4 picks button
    // 5, whose code 36 opens the computer folder. Codes outside 0xF1 to 0xF6 must do nothing.
    const Case cases[] = {
        {0xF1, {"computer"}},
        {0xF2, {"lock"}},
        {0xF3, {"calc"}},
        {0xF5, {"terminal"}},  // button 4
        {0xF4, {"computer"}},  // button 5
        {0xF6, {"calc"}},
        {0xF7, {}},
        {0xFF, {}},
        {0xF0, {}},
        {0x00, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.code));
        // A fresh shell for each code keeps one case's actions out of the next one's comparison.
        FakeSystemShell shell;
        m_ports.shell = &shell;
        RunActionPass(parts, c.code);
        EXPECT_EQ(shell.Actions(), c.actions);
    }
    EXPECT_TRUE(m_input.Calls().empty());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ActionEngineTest, DpiActionsMoveTheLevelSendAndSaveIt)
{
    // The action is 1 for up, -1 for down and 2 for cycle; start may lie outside 0 to 3 to
    // exercise the clamping.
    struct Case {
        const char* name;
        int action;
        int start;
        std::array<uint8_t, 4> enabled;
        int expected;
    };
    // Up from 0 with {1, 0, 1, 1} skips level 1 and lands on 2. Cycling from 3 with {0, 1, 0, 1}
    // wraps past 0, which is off, to 1. With every level off the cycle still has to terminate, and
    // it keeps the level it had.
    const Case cases[] = {
        {"up to the next enabled level", 1, 0, {1, 0, 1, 1}, 2},
        {"up at level 3 stays", 1, 3, {1, 1, 1, 1}, 3},
        {"up with nothing enabled above stays", 1, 1, {1, 1, 0, 0}, 1},
        {"down to the next enabled level", -1, 3, {1, 1, 0, 1}, 1},
        {"down at level 0 stays", -1, 0, {1, 1, 1, 1}, 0},
        {"down needs an enabled byte of exactly 1", -1, 2, {2, 0, 1, 1}, 2},
        {"cycle wraps", 2, 3, {0, 1, 0, 1}, 1},
        {"cycle with only the current level", 2, 2, {0, 0, 1, 0}, 2},
        {"cycle with no level enabled ends and stays", 2, 1, {0, 0, 0, 0}, 1},
        {"a level above 3 counts as 3", 1, 9, {1, 1, 1, 1}, 3},
        {"a level below 0 counts as 0", 2, -4, {1, 1, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search is checked on its own first, then again below through a full button press.
        EXPECT_EQ(NextDpiLevel(c.action, c.start, c.enabled), c.expected);
        // A profile holds each level as on or off; a byte other than 0 and 1
        // reaches only the level search itself.
        if (std::any_of(c.enabled.begin(), c.enabled.end(), [](uint8_t e) { return e > 1; }))
            continue;
        // The reports are compared as a complete list, so those of the previous case have to go.
        m_mouse->Model().ClearLog();
        profile.number = 2;
        profile.dpiLevel = c.start;
        profile.lighting = 3;
        for (int level = 0; level < 4; ++level) {
            profile.dpiEnabled[level] = c.enabled[level] != 0;
            profile.dpiSteps[level] = static_cast<uint8_t>(level + 1);
        }
        SetButtons({1, 2, 3, 4, 5, 17});
        // Overwrites the DPI action of button 6 in the applied copy, so one button serves up, down
        // and cycle alike, whatever its function code says.
        applied.Update([&](AppliedProfile& copy) { copy.dpiActions[6] = c.action; });
        const int invalidations = m_ui.Invalidations();
        RunActionPass(parts, 0xF6);
        // Edited profile and applied copy both move here because they carry the same profile
        // number and no window work is being held back.
        EXPECT_EQ(profile.dpiLevel, c.expected);
        EXPECT_EQ(applied.Get()->dpiLevel, c.expected);
        // The report goes out also when the level did not change.
        const uint8_t value = static_cast<uint8_t>(((c.expected + 1 + 8) * 16 + 3) & 0xFF);
        // Exactly one report per press. For level 2 its third byte is 2 and its fourth is (2 + 1 +
        // 8) * 16 + 3 = 179.
        EXPECT_EQ(Reports(), (std::vector<std::vector<uint8_t>>{{0x07, 0x09, uint8_t(c.expected), value, 0, 0, 0, 0}}));
        // The file still holds the previous case's level, so the cases that stay put also show
        // that the level is written.
        EXPECT_EQ(
            ReadIniString(RealFileSystem(), paths.configPath, "Config2", "DPI_LEVEL"), std::to_string(c.expected));
        // The counter runs on across cases, hence the difference rather than a total.
        EXPECT_EQ(m_ui.Invalidations(), invalidations + 1);
    }
}

TEST_F(ActionEngineTest, ADpiButtonMovesTheAppliedProfileNotTheOneChosenSince)
{
    // Profile 3 is in the mouse; the window shows profile 5, chosen since.
    profile.number = 5;
    profile.dpiEnabled = {true, true, true, true};
    SetButtons({FUNC_DPI_UP, 2, 3, 4, 5, 6});
    // SetButtons has just published the copy as profile 5; renumbering it makes the mouse's
    // profile differ from the one on screen.
    applied.Update([](AppliedProfile& copy) {
        copy.number = 3;
        copy.dpiEnabled = {true, true, true, true};
    });
    RunActionPass(parts, 0xF1);
    EXPECT_EQ(applied.Get()->dpiLevel, 1);
    EXPECT_EQ(ReadIniString(RealFileSystem(), paths.configPath, "Config3", "DPI_LEVEL"), "1");
    // An empty result means the key was never written for profile 5.
    EXPECT_EQ(ReadIniString(RealFileSystem(), paths.configPath, "Config5", "DPI_LEVEL"), "");
    EXPECT_EQ(profile.dpiLevel, 0) << "profile 5 on screen took profile 3's level";
}

TEST_F(ActionEngineTest, CycleVisitsTheEnabledLevelsInTurn)
{
    profile.dpiEnabled[0] = 1;
    profile.dpiEnabled[2] = 1;
    profile.dpiLevel = 0;
    SetButtons({6, 2, 3, 4, 5, 6});
    applied.Update([](AppliedProfile& copy) { copy.dpiActions[1] = 2; });
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        RunActionPass(parts, 0xF1);
        seen.push_back(profile.dpiLevel);
    }
    // From 0 the cycle skips level 1 to reach 2, then passes 3, which is off, and wraps to 0, then
    // reaches 2 again.
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 2}));
}

TEST_F(ActionEngineTest, DpiActionWinsOverTheFunctionCode)
{
    // A button changed to copy but not yet applied keeps its DPI action.
    profile.dpiEnabled[1] = 1;
    SetButtons({FUNC_DPI_UP, 2, 3, 4, 5, 6});
    // Code 31 is the copy shortcut; had the engine followed it, the input sink would hold key
    // presses.
    profile.buttonFunctions[1] = 31;
    RunActionPass(parts, 0xF1);
    EXPECT_EQ(profile.dpiLevel, 1);
    EXPECT_TRUE(m_input.Calls().empty());
}

TEST_F(ActionEngineTest, NextProfileLoadsAndAppliesTheFollowingOne)
{
    {
        // The inner scope closes the stream, so the sections are on disk before a pass reads them.
        std::ofstream ini(paths.configPath);
        ini << "[Config1]\r\nK1=36\r\nK2=1\r\n[Config4]\r\nK1=38\r\nK2=1\r\n";
    }
    struct Case {
        int from;
        int to;
        int k1;
    };
    // Profile 5 wraps to 1, and numbers outside 1 to 5 also lead to 1; only 3 moves on to its
    // plain successor, 4.
    const Case cases[] = {{5, 1, 36}, {0, 1, 36}, {3, 4, 38}, {-2, 1, 36}, {7, 1, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        profile.number = c.from;
        SetButtons({40, 2, 3, 4, 5, 6});
        RunActionPass(parts, 0xF1);
        EXPECT_EQ(profile.number, c.to);
        // SetButtons put 40 here, so finding the file's K1 shows that the profile was really
        // loaded and not just renumbered.
        EXPECT_EQ(profile.buttonFunctions[1], c.k1);
        EXPECT_EQ(ReadIniString(RealFileSystem(), paths.configPath, "Init", "CurConfig"), std::to_string(c.to));
    }
    EXPECT_GE(m_ui.Invalidations(), 5);
}

TEST_F(ActionEngineTest, FunctionTableSequences)
{
    // The modifier goes down first and comes up last, so the letter is never seen without Control.
    auto shortcut = [&](InputKey letter) {
        return std::vector<InputCall>{
            Press(InputKey::LeftControl), Press(letter), Release(letter), Release(InputKey::LeftControl)};
    };
    struct Case {
        int f;
        std::vector<InputCall> input;
        std::vector<std::string> shell;
        int64_t waitedMs;
    };
    // Codes without a function must leave input, shell and clock untouched. Only the four Control
    // shortcuts wait, 20 ms in total each; Alt+F4 does not.
    const Case cases[] = {
        {26, {Press(InputKey::VolumeMute), Release(InputKey::VolumeMute)}, {}, 0},
        {31, shortcut(InputKey::C), {}, 20},
        {32, shortcut(InputKey::V), {}, 20},
        {33, shortcut(InputKey::A), {}, 20},
        {34, shortcut(InputKey::Z), {}, 20},
        {35, {Press(InputKey::LeftAlt), Press(InputKey::F4), Release(InputKey::F4), Release(InputKey::LeftAlt)}, {}, 0},
        {36, {}, {"computer"}, 0},
        {37, {}, {"lock"}, 0},
        {38, {}, {"calc"}, 0},
        {39, {}, {"terminal"}, 0},
        {0, {}, {}, 0},
        {25, {}, {}, 0},
        {27, {}, {}, 0},
        {30, {}, {}, 0},
        {43, {}, {}, 0},  // macro 3 does not exist
        {53, {}, {}, 0},
        {-1, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        RecordingInputSink input;
        FakeSystemShell shell;
        ScriptedClock clock;
        m_ports.input = &input;
        m_ports.shell = &shell;
        m_ports.clock = &clock;
        // Time is read from the scripted clock, so the wait can be compared exactly instead of
        // within a tolerance.
        const auto start = clock.Now();
        SetButtons({1, c.f, 3, 4, 5, 6});
        RunActionPass(parts, 0xF2);
        EXPECT_EQ(input.Calls(), c.input);
        EXPECT_EQ(shell.Actions(), c.shell);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start).count(), c.waitedMs);
    }
}

TEST_F(ActionEngineTest, MacroCodesPlayTheirMacro)
{
    // Macro 0 presses another key, so playing the wrong index would show: code 42 has to pick
    // index 1.
    SetMacro(0, {{'X', 1, 0}});
    SetMacro(1, {{'Y', 1, 0}, {'Y', 2, 0}});
    SetButtons({1, 42, 3, 4, 5, 6});
    RunActionPass(parts, 0xF2);
    EXPECT_EQ(m_input.Calls(), (std::vector<InputCall>{Press(InputKey::Y), Release(InputKey::Y)}));
}

TEST_F(ActionEngineTest, ShutdownSendsSixAltKeyUps)
{
    SendShutdownKeyUps(m_ports.input);
    // Releases only, with no press before them.
    EXPECT_EQ(m_input.Calls(), std::vector<InputCall>(6, Release(InputKey::LeftAlt)));
}

TEST_F(ActionEngineTest, MissingPortsDoNothing)
{
    // One pass with the fakes installed first, so that an engine keeping a
    // port from an earlier pass would show it below.
    SetButtons({31, 36, 26, 4, 5, 6});
    RunActionPass(parts, 0xF1);
    RunActionPass(parts, 0xF2);
    const std::vector<InputCall> inputBefore = m_input.Calls();
    const std::vector<std::string> shellBefore = m_shell.Actions();
    // Without these two checks the comparisons at the end would also pass if the first passes had
    // done nothing.
    ASSERT_FALSE(inputBefore.empty());
    ASSERT_EQ(shellBefore, std::vector<std::string>{"computer"});

    // From here the passes run with default ports; the old fakes stay alive in the fixture, so a
    // late call to them would be recorded.
    m_ports = TestPorts();
    RunActionPass(parts, 0xF1);
    RunActionPass(parts, 0xF2);
    RunActionPass(parts, 0xF3);
    SendShutdownKeyUps(m_ports.input);
    EXPECT_EQ(m_input.Calls(), inputBefore);
    EXPECT_EQ(m_shell.Actions(), shellBefore);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ActionEngineTest, TheActionThreadActsOnTheAppliedProfileOnly)
{
    // Applied: button 1 opens the computer folder. Edited since, not applied:
    // it starts the calculator.
    SetButtons({36, 2, 3, 4, 5, 6});
    profile.buttonFunctions[1] = 38;
    RunActionPass(parts, 0xF1);
    EXPECT_EQ(m_shell.Actions(), std::vector<std::string>{"computer"});
}

TEST_F(ActionEngineTest, PressesWaitingForTheWindowThreadSaveTheLevelOnce)
{
    CountingFileSystem files;
    m_ports.files = &files;
    profile.number = 2;
    profile.dpiEnabled = {true, true, true, true};
    SetButtons({FUNC_DPI_UP, FUNC_DPI_DOWN, 3, 4, 5, 6});
    m_ui.queueWindowWork = true;  // the test plays the window thread
    // Three presses up take the level from 0 to 3 and one down brings it to 2. Each pass starts
    // from the applied copy, which moves at once, so the presses add up though the edited profile
    // has not followed yet.
    for (const int code : {0xF1, 0xF1, 0xF1, 0xF2})
        RunActionPass(parts, static_cast<uint8_t>(code));
    EXPECT_EQ(Reports().size(), 4u) << "each press reaches the mouse at once";
    EXPECT_EQ(m_ui.RunWindowWork(), 4);
    EXPECT_EQ(profile.dpiLevel, 2);
    EXPECT_EQ(ReadIniString(RealFileSystem(), paths.configPath, "Config2", "DPI_LEVEL"), "2");
    // All four queued pieces ran, yet the file was replaced once, with the final level.
    EXPECT_EQ(files.replaces, 1);

    // Presses the window thread never took before the program ended.
    RunActionPass(parts, 0xF1);
    // The first press goes from 2 to 3 and the second stays at the top; the save below must work
    // without the queued window work being run.
    RunActionPass(parts, 0xF1);
    SaveQueuedDpiLevel(parts);
    EXPECT_EQ(ReadIniString(RealFileSystem(), paths.configPath, "Config2", "DPI_LEVEL"), "3");
    EXPECT_EQ(files.replaces, 2);
    // The counting file system is local to this test, so the port is pointed back before it goes
    // out of scope.
    m_ports.files = &RealFileSystem();
}

TEST_F(ActionEngineTest, ADpiButtonTellsTheMouseAtOnceAndTheWindowOnItsOwnThread)
{
    profile.number = 2;
    profile.dpiEnabled = {true, true, true, true};
    SetButtons({FUNC_DPI_UP, 2, 3, 4, 5, 6});
    m_ui.queueWindowWork = true;  // the test plays the window thread
    RunActionPass(parts, 0xF1);
    EXPECT_EQ(Reports().size(), 1u);
    // The third byte of the report carries the new level.
    EXPECT_EQ(Reports().back()[2], 1);
    EXPECT_EQ(applied.Get()->dpiLevel, 1);
    // The edited profile and the file wait for the window thread.
    EXPECT_EQ(profile.dpiLevel, 0);
    EXPECT_EQ(ReadIniString(RealFileSystem(), paths.configPath, "Config2", "DPI_LEVEL"), "");
    // One press queues one piece of work; running it brings the edited profile and then the file
    // up to level 1.
    EXPECT_EQ(m_ui.RunWindowWork(), 1);
    EXPECT_EQ(profile.dpiLevel, 1);
    EXPECT_EQ(ReadIniString(RealFileSystem(), paths.configPath, "Config2", "DPI_LEVEL"), "1");
}
