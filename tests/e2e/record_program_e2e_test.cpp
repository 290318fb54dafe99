// The whole program under a private Xvfb with the virtual mouse: record the
// selected macro by typing with xdotool while another X client has the focus,
// stop, save it with the repeat button, then play it with a press of mouse
// button 2 on the virtual mouse; the other client receives the played keys
// and none of the typed ones. Skips when Xvfb, xdotool or the built program
// is missing.
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "core/window/skin_files.h"
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include "record_x_client.h"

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

}  // namespace
