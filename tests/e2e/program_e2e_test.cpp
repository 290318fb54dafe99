// The real program under a private Xvfb with the virtual mouse: started from
// a copy of the program folder, driven with xdotool, checked through the
// virtual mouse's control socket, config.ini and screenshots (kept in
// tests/e2e-artefacts of the build folder). Skips when Xvfb, xdotool or the
// built program is missing.
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include "core/profile/ini_file.h"

namespace {

using namespace e2e;

class ProgramE2E : public ProgramTest { };

TEST_F(ProgramE2E, ApplyPagesSecondStartAndClose)
{
    StartProgram();
    const std::string atStart = Mouse("state");
    EXPECT_NE(atStart.find("\"goodbye\":false"), std::string::npos) << atStart;
    Screenshot("main_page.png");

    // Profile 3 chosen and applied by clicks.
    ClickEntry(6);
    ClickEntry(3);
    EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Init", "CurConfig", "", 16), "3");
    const std::string applied = Mouse("state");
    const std::string wheel = ReadIniString(RealFileSystem(), config, "Config3", "WHEEL_STATUS", "", 16);
    EXPECT_NE(applied.find("\"wheel\":" + wheel), std::string::npos) << applied;
    EXPECT_NE(applied, atStart);

    ClickEntry(10);
    Screenshot("advanced_page.png");
    ClickEntry(11);
    Screenshot("colour_page.png");
    ClickEntry(9);

    // A button of the virtual mouse reaches the program (the run click or an action).
    EXPECT_EQ(Mouse("press 2"), "ok");
    EXPECT_EQ(Mouse("release 2"), "ok");
    EXPECT_EQ(Mouse("press 9").substr(0, 6), "error:");

    // A second start hands over to the first and exits at once.
    const pid_t second = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse"}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 10s), 0);
    EXPECT_TRUE(MainWindowVisible());

    CloseThroughWindowMenu();
    EXPECT_EQ(WaitForProgramEnd(), 0) << "the program ends through its shutdown";
}

// Level in the virtual mouse's state line, or -1.
int Level(const std::string& state)
{
    const std::string key = "\"level\":";
    const size_t at = state.find(key);
    return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + key.size());
}

// Buttons given the program's DPI functions: after the run click each press
// moves the level in the mouse and in the profile's saved level.
TEST_F(ProgramE2E, ButtonsWithDpiFunctionsMoveTheLevelAfterTheRunClick)
{
    // Button 2 DPI up (17), button 3 DPI down (18), button 6 DPI cycle (6);
    // every level enabled, level 0 current.
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K2", "17"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K3", "18"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K6", "6"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "DPI_LEVEL", "0"));
    for (const char* key : {"DPI_SET_EN1", "DPI_SET_EN2", "DPI_SET_EN3", "DPI_SET_EN4"})
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", key, "1"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));

    StartProgram();
    ClickEntry(3);  // apply once more by a click, as a user would
    const std::string applied = Mouse("state");
    EXPECT_NE(applied.find("\"functions\":[1,31,31,"), std::string::npos) << applied;
    EXPECT_EQ(Level(applied), 0) << applied;

    // Before the run click a press does nothing; its release starts the driver.
    EXPECT_EQ(Mouse("press 2"), "ok");
    EXPECT_EQ(Mouse("release 2"), "ok");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Level(Mouse("state")), 0) << "the run click changed the level";

    struct Step {
        int button;
        int level;
    };
    const Step steps[] = {{2, 1}, {2, 2}, {3, 1}, {6, 2}, {6, 3}, {6, 0}, {3, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE("button " + std::to_string(step.button) + " to level " + std::to_string(step.level));
        ASSERT_EQ(Mouse("press " + std::to_string(step.button)), "ok");
        EXPECT_TRUE(WaitUntil([&] { return Level(Mouse("state")) == step.level; }, 3s)) << Mouse("state");
        ASSERT_EQ(Mouse("release " + std::to_string(step.button)), "ok");
        std::this_thread::sleep_for(100ms);
    }
    // Down at level 0 has nowhere to go: the level stays, the profile keeps it.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Level(Mouse("state")), 0);
    EXPECT_TRUE(
        WaitUntil([&] { return ReadIniString(RealFileSystem(), config, "Config1", "DPI_LEVEL", "", 16) == "0"; }, 3s));
    Screenshot("dpi_level_after_presses.png");
}

}  // namespace
