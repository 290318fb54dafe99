#include "device_fixture.h"

#include "core/files.h"
#include "core/profile/save_report.h"

#include <cerrno>
#include <fstream>

class ApplyTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(m_device.Open());
        SetButtons({1, 2, 3, 5, 4, 6});
        profile.number = 3;
        profile.pointerSpeed = 10;
    }

    // The CMD_BUTTON reports the mouse accepted, as (device button, function).
    std::vector<std::pair<int, int>> ButtonReports() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& r : m_mouse->Model().AcceptedReports())
            if (r[1] == CMD_BUTTON)
                out.emplace_back(r[2], r[3]);
        return out;
    }

    // Applies (as the user's apply, unless told), counting the blink starts
    // the apply asks its caller for.
    void Apply(RunClick runClick = RunClick::Ask)
    {
        if (ApplyProfile(parts, runClick).startBlink)
            ++m_blinkStarts;
    }

    int m_blinkStarts = 0;
};

TEST_F(ApplyTest, SoftwareButtonsArmTheRunPromptOnce)
{
    SetButtons({1, 31, 3, 5, 41, 6});
    Apply();
    EXPECT_FALSE(handover.driverRunning.load());
    EXPECT_EQ(handover.runButton.load(), 2);
    EXPECT_TRUE(m_blink.on.load());
    EXPECT_TRUE(m_blink.started.load());
    EXPECT_EQ(m_blinkStarts, 1);
    EXPECT_EQ(Model().DeviceFunction(2), 31);
    EXPECT_EQ(Model().DeviceFunction(4), 31);  // window button 5 is device button 4

    // A second apply while the prompt still blinks names the new button and
    // starts no second blink thread.
    SetButtons({1, 2, 3, 36, 5, 6});
    Apply();
    EXPECT_EQ(handover.runButton.load(), 4);
    EXPECT_FALSE(handover.driverRunning.load());
    EXPECT_EQ(m_blinkStarts, 1);
}

// Only the user's apply makes a running driver wait for the run click; the
// applies the program makes by itself leave it running, so the next press
// acts. A driver that waits already goes on waiting, for the new profile's
// button, or runs when no button reports to the host any more.
TEST_F(ApplyTest, OnlyTheUsersApplyMakesARunningDriverWaitForTheRunClick)
{
    struct Case {
        const char* name;
        bool runningBefore;
        RunClick runClick;
        std::initializer_list<int> buttons;
        bool runningAfter;
        int runButton;  // named by the prompt afterwards (when waiting)
        int blinkStarts;
    } cases[] = {
        {"the user's apply", true, RunClick::Ask, {1, 31, 3, 5, 4, 6}, false, 2, 1},
        {"the program's apply", true, RunClick::Keep, {1, 31, 3, 5, 4, 6}, true, 0, 0},
        {"the program's apply while the prompt shows", false, RunClick::Keep, {1, 2, 3, 41, 4, 6}, false, 4, 0},
        {"a profile without such buttons while the prompt shows", false, RunClick::Keep, {1, 2, 3, 5, 4, 0}, true, 0,
            0},
        {"the user's apply without such buttons", true, RunClick::Ask, {1, 2, 3, 5, 4, 0}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handover.driverRunning = c.runningBefore;
        handover.runButton = c.runningBefore ? 0 : 2;
        m_blink.started = !c.runningBefore;
        m_blinkStarts = 0;
        SetButtons(c.buttons);
        Apply(c.runClick);
        EXPECT_EQ(handover.driverRunning.load(), c.runningAfter);
        if (!c.runningAfter) {
            EXPECT_EQ(handover.runButton.load(), c.runButton);
        }
        EXPECT_EQ(m_blinkStarts, c.blinkStarts);
    }
}

TEST_F(ApplyTest, WithoutSoftwareButtonsTheDriverKeepsRunning)
{
    SetButtons({1, 2, 3, 5, 4, 0});
    Apply();
    EXPECT_TRUE(handover.driverRunning.load());
    EXPECT_EQ(m_blinkStarts, 0);
    EXPECT_FALSE(m_blink.on.load());
}

TEST_F(ApplyTest, DeviceFunctionsAndDpiActionsFollowTheCatalogue)
{
    SetButtons({6, 17, 18, 11, 25, 1});  // some button keeps the primary click
    Apply();
    EXPECT_EQ(ButtonReports(), (std::vector<std::pair<int, int>>{{1, 31}, {2, 31}, {3, 31}, {5, 7}, {4, 17}, {6, 1}}));
    const int expected[] = {0, 2, 1, -1, 0, 0, 0};
    for (int button = 1; button <= 6; ++button)
        EXPECT_EQ(applied.Get()->dpiActions[static_cast<size_t>(button)], expected[button]) << button;
}

TEST_F(ApplyTest, CodesWithoutDeviceFunctionSendNoButtonReport)
{
    SetButtons({8, 1, 20, 53, -5, 9});
    Apply();
    EXPECT_EQ(ButtonReports(), (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(Model().RefusedCount(), 0);
}

TEST_F(ApplyTest, ColourPickIsReplacedAfterTheAppliedCopyWasWritten)
{
    SetButtons({1, 2, 19, 5, 4, 6});
    Apply();
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"取色键无效,请设置为其他键"});
    EXPECT_EQ(Ini("Config6", "K3"), "19");
    EXPECT_EQ(Ini("Config3", "K3"), "12");
    EXPECT_EQ(profile.buttonFunctions[3], 12);
    EXPECT_EQ(Model().DeviceFunction(3), 8);
    EXPECT_EQ(Ini("Init", "CurConfig"), "3");
}

// One apply edits config.ini once, and the file then holds what writing
// "Init", the applied copy and the profile's own section one after another
// leaves there, on a fresh file and on one that holds other sections.
TEST_F(ApplyTest, OneApplyReplacesTheConfigFileOnceWithTheSameContents)
{
    struct Case {
        const char* name;
        std::initializer_list<int> buttons;
        int number;
        const char* before;  // nullptr: no file yet
    } cases[] = {
        {"a fresh file", {1, 2, 3, 5, 4, 6}, 3, nullptr},
        {"a colour-pick button", {1, 2, 19, 5, 19, 31}, 2, nullptr},
        {"a file with other sections", {1, 36, 3, 5, 4, 6}, 5,
            "[Other]\r\nKey=kept\r\n[Config5]\r\nK1=4\r\n[Init]\r\nCurConfig=1\r\nLANG=0\r\n"},
        {"profile 6 itself", {1, 2, 3, 5, 4, 6}, 6, "[Config6]\r\nK2=7\r\n"},
    };
    const std::string reference = m_dir + "/reference.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(paths.configPath);
        std::filesystem::remove(reference);
        if (c.before) {
            std::ofstream(paths.configPath, std::ios::binary) << c.before;
            std::ofstream(reference, std::ios::binary) << c.before;
        }
        SetButtons(c.buttons);
        profile.number = c.number;
        profile.dpiSteps = {3, 9, 27, 81};
        profile.lighting = 0x45;
        // The same writes one by one: the chosen profile into Config6, the
        // one that went to the mouse into its own section.
        Profile chosen = profile;
        ASSERT_TRUE(WriteIniString(RealFileSystem(), reference, "Init", "CurConfig", std::to_string(c.number)));
        ASSERT_TRUE(SaveProfile(chosen, m_ports, reference, PROFILE_APPLIED));
        for (int& code : chosen.buttonFunctions)
            code = code == FUNC_COLOUR_PICK ? FUNC_COLOUR_PICK_REPLACEMENT : code;
        ASSERT_TRUE(SaveProfile(chosen, m_ports, reference, c.number));

        CountingFileSystem files(paths.configPath);
        Ports ports = m_ports;
        ports.files = &files;
        ApplyProfile({ports, profile, paths, applied, handover, m_device, m_blink, m_macros});
        EXPECT_EQ(files.replaces, 1);
        EXPECT_EQ(files.reads, 1);
        EXPECT_EQ(ReadWholeFile(RealFileSystem(), paths.configPath), ReadWholeFile(RealFileSystem(), reference));
        int button = 1;
        for (const int code : c.buttons) {
            const std::string key = "K" + std::to_string(button++);
            if (code == FUNC_COLOUR_PICK && c.number != PROFILE_APPLIED) {
                EXPECT_EQ(Ini("Config6", key), "19");
                EXPECT_EQ(Ini("Config" + std::to_string(c.number), key), "12");
            }
        }
    }
}

// A file that cannot be replaced is reported once, naming the file and the
// reason, after the colour-pick message, and the mouse gets the profile all
// the same.
TEST_F(ApplyTest, AFailedSaveIsReportedOnceAndTheReportsStillGoOut)
{
    SetButtons({1, 2, 19, 5, 4, 6});
    CountingFileSystem files(paths.configPath);
    files.replaceError = EACCES;
    Ports ports = m_ports;
    ports.files = &files;
    const ApplyResult result = ApplyProfile({ports, profile, paths, applied, handover, m_device, m_blink, m_macros});
    EXPECT_EQ(files.replaces, 1);
    EXPECT_EQ(result.colourPicksReplaced, 1);
    EXPECT_EQ(m_ui.Messages(),
        (std::vector<std::string>{"取色键无效,请设置为其他键", SaveFailureText(nullptr, {paths.configPath, EACCES})}));
    EXPECT_FALSE(std::filesystem::exists(paths.configPath));
    EXPECT_EQ(Model().DeviceFunction(3), 8);
    EXPECT_EQ(Model().AcceptedReports().back()[1], CMD_DPI_LED);
}

// The colour-pick message waits until the last report reached the mouse, so
// the window thread never stops between two reports.
TEST_F(ApplyTest, TheColourPickMessageComesAfterTheLastReport)
{
    class CountingUi : public FakeUi {
    public:
        void MessageBox(const std::string& text) override
        {
            FakeUi::MessageBox(text);
            reportsAtBox.push_back(mouse->Model().AcceptedCount());
        }
        VirtualMouse* mouse = nullptr;
        std::vector<int> reportsAtBox;
    } ui;
    ui.mouse = m_mouse.get();
    SetButtons({1, 19, 3, 5, 4, 19});
    Ports ports = m_ports;
    ports.ui = &ui;
    ApplyProfile({ports, profile, paths, applied, handover, m_device, m_blink, m_macros});
    const int sent = Model().AcceptedCount();
    EXPECT_EQ(sent, 8);  // six buttons, the wheel, the DPI level
    EXPECT_EQ(ui.reportsAtBox, (std::vector<int>{sent, sent}));
}

TEST_F(ApplyTest, PointerSpeedChoiceEightBecomesSeven)
{
    struct Case {
        int choice;
        std::string action;
    } cases[] = {{8, "speed 7"}, {9, "speed 9"}, {10, "speed 10"}};
    for (const Case& c : cases) {
        profile.pointerSpeed = static_cast<uint8_t>(c.choice);
        Apply();
        ASSERT_FALSE(m_shell.Actions().empty());
        EXPECT_EQ(m_shell.Actions().back(), c.action);
    }
    // A choice outside 1 to 20 (a missing key) is refused by the system.
    profile.pointerSpeed = 0;
    const size_t before = m_shell.Actions().size();
    Apply();
    EXPECT_EQ(m_shell.Actions().size(), before);
}

TEST_F(ApplyTest, AppliedCopiesAndDpiReport)
{
    profile.dpiSteps[0] = 1;
    profile.dpiSteps[1] = 3;
    profile.lighting = 3;
    profile.dpiLevel = 1;
    Apply();
    EXPECT_EQ(applied.Get()->dpiSteps[1], 3);
    EXPECT_EQ(applied.Get()->lighting, 3);
    EXPECT_EQ(Model().AcceptedReports().back(), Report(CMD_DPI_LED, 1, 0xB3));
    EXPECT_EQ(m_ui.Invalidations(), 1);

    // A hand-edited level outside 0 to 3 is sent as level 0.
    profile.dpiLevel = 7;
    Apply();
    EXPECT_EQ(Model().AcceptedReports().back(), Report(CMD_DPI_LED, 0, 0x93));
    profile.dpiLevel = -2;
    Apply();
    EXPECT_EQ(Model().AcceptedReports().back(), Report(CMD_DPI_LED, 0, 0x93));
}

TEST_F(ApplyTest, WithTheMouseAbsentTheFilesAreStillWritten)
{
    m_device.Close();
    SetButtons({1, 31, 3, 5, 4, 6});
    profile.pointerSpeed = 9;
    Apply();
    EXPECT_EQ(Model().AcceptedCount(), 0);
    EXPECT_EQ(Ini("Init", "CurConfig"), "3");
    EXPECT_EQ(Ini("Config6", "K2"), "31");
    EXPECT_EQ(Ini("Config3", "K2"), "31");
    EXPECT_FALSE(handover.driverRunning.load());
    EXPECT_EQ(m_blinkStarts, 1);
    EXPECT_EQ(m_shell.Actions().back(), "speed 9");
}

TEST_F(ApplyTest, NoProfileReachesTheMouseWithoutAPrimaryClick)
{
    struct Case {
        std::vector<int> buttons;
        int primaryButton;  // window button that has the primary click afterwards
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, 1},   // what an empty file gave before it was repaired
        {{2, 3, 5, 4, 6, 41}, 1},  // a hand-edited profile without it
        {{2, 3, 5, 4, 6, 1}, 6},   // one is enough, wherever it is
    };
    for (const Case& c : cases) {
        int button = 1;
        for (int code : c.buttons)
            profile.buttonFunctions[button++] = code;
        Apply();
        const int deviceButton = kDeviceButtonCodes[static_cast<size_t>(c.primaryButton - 1)];
        EXPECT_EQ(Model().DeviceFunction(deviceButton), 1) << c.buttons[0];
        const std::string key = "K" + std::to_string(c.primaryButton);
        EXPECT_EQ(Ini("Config6", key), "1");
        EXPECT_EQ(Ini("Config3", key), "1");
        int primaries = 0;
        for (int b = 1; b <= 6; ++b)
            primaries += profile.buttonFunctions[b] == 1;
        EXPECT_EQ(primaries, 1);
    }
}

TEST_F(ApplyTest, APluggedInAgainMouseGetsTheAppliedProfileNotTheEditsSince)
{
    m_mouse->SetChangeCallback([this](const std::string& path, bool arrived) {
        if (m_device.DeviceNodeChanged(path, arrived) == DeviceChange::Back && ResendAppliedProfile(parts).startBlink)
            ++m_blinkStarts;
    });
    SetButtons({1, 2, 3, 31, 4, 6});
    profile.wheel = 1;
    for (auto& step : profile.dpiSteps)
        step = 0;
    profile.dpiSteps[2] = 3;
    profile.lighting = 2;
    Apply();
    SendDpiLevel(m_device, applied, 2);  // a DPI button moved the mouse to level 2 since
    handover.driverRunning = true;       // and the run click was made
    m_blink.started = false;

    // Edits that were neither saved nor applied.
    SetButtons({1, 2, 3, 5, 36, 6});
    profile.wheel = 0;
    profile.dpiLevel = 1;
    SetDpiStep(profile, 2, 4);
    profile.lighting = 3;

    ASSERT_EQ(Model().HandleCommand("unplug"), "ok");
    EXPECT_TRUE(m_device.IsUnplugged());
    Model().ClearLog();
    ASSERT_EQ(Model().HandleCommand("plug"), "ok");
    EXPECT_FALSE(m_device.IsUnplugged());
    EXPECT_EQ(Model().AcceptedReports(),
        (std::vector<Bytes>{Report(CMD_BUTTON, 1, 1), Report(CMD_BUTTON, 2, 2), Report(CMD_BUTTON, 3, 3),
            Report(CMD_BUTTON, 5, 31), Report(CMD_BUTTON, 4, 4), Report(CMD_BUTTON, 6, 31), Report(CMD_WHEEL, 1, 0),
            Report(CMD_DPI_LED, 2, DpiLedByte(3, 2))}));
    // The driver that ran before goes on running: the next press acts.
    EXPECT_TRUE(handover.driverRunning.load());
    EXPECT_EQ(m_blinkStarts, 1);
    // Nothing was written: the edits are still only in memory.
    EXPECT_EQ(Ini("Config3", "K5"), "4");
    EXPECT_EQ(profile.buttonFunctions[5], 36);
}
