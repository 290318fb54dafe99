// The whole program under a private Xvfb with the virtual mouse: record the
// selected macro by typing with xdotool while another X client has the focus,
// stop, save it with the repeat button, then play it with a press of mouse
// button 2 on the virtual mouse; the other client receives the played keys
// and none of the typed ones; keys of the number pad too. Skips when Xvfb,
// xdotool or the built program is missing.
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "core/window/skin_files.h"
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include "record_x_client.h"

#include <X11/extensions/XTest.h>

#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

constexpr int kKeycodeA = 38;
constexpr int kKeycodeB = 56;

class RecordProgramE2E : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The advanced page opens on the macro the file names current; button
        // 2 of the current profile plays that macro.
        MacroTable macros;
        macros.Load(TestPorts(), (dir / "Macro.dat").string());
        recorded = macros.Current();
        ASSERT_GE(recorded, 0);
        ASSERT_LT(recorded, macros.Count());
        const std::string cur = ReadIniString(RealFileSystem(), config, "Init", "CurConfig", "1", 16);
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config" + cur, "K2", std::to_string(41 + recorded)));
    }

    // Runs a tool on the test's display; whether it ended with code 0.
    bool ToolSucceeds(const std::vector<std::string>& args)
    {
        const pid_t pid = Spawn(args, env);
        return pid > 0 && WaitFor(pid, 20s) == 0;
    }

    // Clicks the middle of a skin rectangle of the program's window.
    void Click(const SkinRect& r)
    {
        ASSERT_TRUE(ToolSucceeds({"xdotool", "mousemove", "--window", window, std::to_string(r.x + r.width / 2),
            std::to_string(r.y + r.height / 2), "click", "1"}));
        std::this_thread::sleep_for(200ms);
    }

    int recorded = 0;
};

TEST_F(RecordProgramE2E, RecordSaveAndPlayWithAMouseButton)
{
    StartProgram();

    OtherClient other(xvfb->display);
    ASSERT_TRUE(other.Ok());

    Click(skin.mainRects[kMainTabAdvanced]);     // the advanced page
    Click(skin.advancedRects[kAdvancedRecord]);  // record
    other.TakeFocus();
    ASSERT_TRUE(ToolSucceeds({"xdotool", "keydown", "a", "sleep", "0.2", "keydown", "b", "keyup", "a", "keyup", "b"}));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(other.Keys(200).empty()) << "a typed key reached the other client while recording";
    Click(skin.advancedRects[kAdvancedRecord]);       // stop
    Click(skin.advancedRects[kAdvancedRepeatCount]);  // repeat count: saves Macro.dat

    MacroTable macros;
    macros.Load(TestPorts(), (dir / "Macro.dat").string());
    const MacroRecord r = macros.Record(recorded);
    ASSERT_EQ(r.byEventCount, 4);
    const MacroEvent expected[] = {{0x41, 1}, {0x42, 1}, {0x41, 2}, {0x42, 2}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.aEvent[k].byKey, expected[k].byKey) << k;
        EXPECT_EQ(r.aEvent[k].byAction, expected[k].byAction) << k;
    }
    EXPECT_GE(r.awDelay[0], 150);

    // Button 2 carries the macro: its first click starts the driver, the
    // next plays the macro into the focused client.
    other.TakeFocus();
    EXPECT_EQ(Mouse("press 2"), "ok");
    EXPECT_EQ(Mouse("release 2"), "ok");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Mouse("press 2"), "ok");
    EXPECT_EQ(Mouse("release 2"), "ok");
    EXPECT_EQ(other.Keys(1500), (std::vector<int>{kKeycodeA, kKeycodeB, -kKeycodeA, -kKeycodeB}));
}

// Presses and releases each X key code in turn through XTest, as a keyboard
// would; false when the display cannot be opened.
bool TypeKeycodes(const std::string& display, const std::vector<int>& keycodes)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    for (const int keycode : keycodes) {
        XTestFakeKeyEvent(x, static_cast<unsigned>(keycode), True, CurrentTime);
        XTestFakeKeyEvent(x, static_cast<unsigned>(keycode), False, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(40ms);
    }
    XCloseDisplay(x);
    return true;
}

// Keys of the number pad typed with Num Lock on are recorded as the pad's
// digits and played back on the same keys, not as the navigation keys the pad
// gives with Num Lock off.
TEST_F(RecordProgramE2E, NumberPadKeysWithNumLockOnAreRecordedAndPlayedAsThemselves)
{
    constexpr int kNumLock = 77;
    struct Case {
        int typed;           // X key code, Xvfb's US keymap
        uint8_t virtualKey;  // what Macro.dat holds
        int played;          // the key code that reaches the other client
    };
    const Case cases[] = {
        {79, 0x67, 79},   // 7
        {84, 0x65, 84},   // 5
        {90, 0x60, 90},   // 0
        {91, 0x6E, 129},  // decimal point, played on the first key X has for it
        {86, 0x6B, 86},   // +
        {104, 0x0D, 36},  // Enter: recorded as Enter, played as the main one
    };
    StartProgram();
    OtherClient other(xvfb->display);
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(TypeKeycodes(xvfb->display, {kNumLock}));
    other.Keys(200);  // Num Lock's own press and release

    Click(skin.mainRects[10]);     // the advanced page
    Click(skin.advancedRects[4]);  // record
    other.TakeFocus();
    std::vector<int> typed;
    for (const Case& c : cases)
        typed.push_back(c.typed);
    ASSERT_TRUE(TypeKeycodes(xvfb->display, typed));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(other.Keys(200).empty()) << "a typed key reached the other client while recording";
    Click(skin.advancedRects[4]);  // stop
    Click(skin.advancedRects[5]);  // repeat count: saves Macro.dat

    MacroTable macros;
    macros.Load(TestPorts(), (dir / "Macro.dat").string());
    const MacroRecord r = macros.Record(recorded);
    ASSERT_EQ(r.byEventCount, 2 * std::size(cases));
    std::vector<int> played;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "key code " << cases[i].typed);
        EXPECT_EQ(int(r.aEvent[2 * i].byKey), int(cases[i].virtualKey));
        EXPECT_EQ(r.aEvent[2 * i].byAction, MACRO_ACTION_PRESS);
        EXPECT_EQ(int(r.aEvent[2 * i + 1].byKey), int(cases[i].virtualKey));
        played.insert(played.end(), {cases[i].played, -cases[i].played});
    }

    other.TakeFocus();
    EXPECT_EQ(Mouse("press 2"), "ok");  // the run click starts the driver
    EXPECT_EQ(Mouse("release 2"), "ok");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Mouse("press 2"), "ok");
    EXPECT_EQ(Mouse("release 2"), "ok");
    EXPECT_EQ(other.Keys(1500), played);
}

}  // namespace
