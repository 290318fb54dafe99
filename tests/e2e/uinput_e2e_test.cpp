// The real program sending its keys and clicks through uinput, as on a
// Wayland session: started with --input=uinput and pointed at the FUSE
// uinput emulator, driven through the virtual mouse's buttons, checked by
// the exact evdev events the emulator recorded. Skips where /dev/fuse is
// missing.
#include "e2e_fixture.h"
#include "uinput/emulated_uinput.h"

#include "adapters/uinput/uinput_input.h"
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"

#include <linux/input-event-codes.h>

#include <fstream>
#include <iterator>

namespace {

using namespace e2e;

constexpr uint8_t kVkB = 0x42;
constexpr uint8_t kVkLShift = 0xA0;

std::string Key(int code, int value)
{
    return "1:" + std::to_string(code) + ":" + std::to_string(value) + " 0:0:0";
}

// Events as the emulator lists them, from Key() pieces.
std::vector<std::string> Expected(const std::vector<std::string>& pieces)
{
    std::vector<std::string> words;
    for (const std::string& piece : pieces) {
        std::stringstream split(piece);
        std::string word;
        while (split >> word)
            words.push_back(word);
    }
    return words;
}

class UinputE2E : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string reason = EmulatedUinput::SkipReason();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        ASSERT_TRUE(uinput.Start(reason)) << reason;
        extraArgs = {"--input=uinput", "--uinput-path=" + uinput.Path()};
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        uinput.Stop();
    }

    // Profile 1: button 2 plays a click-and-B macro, button 3 a macro that
    // holds Shift+A for three seconds, button 4 mutes, button 5 copies,
    // button 6 only reports (the run click); a second press stops a macro
    // (mode 0).
    void AssignFunctions()
    {
        MacroTable macros;
        struct Step {
            uint8_t key;
            uint8_t action;
            int delay;
        };
        auto add = [&](const char16_t* name, const std::vector<Step>& steps) {
            const auto added = macros.Add(name);
            ASSERT_TRUE(added.has_value());
            for (size_t k = 0; k < steps.size(); ++k) {
                const int pos = static_cast<int>(k);
                ASSERT_TRUE(macros.InsertEvent(added->index, pos, steps[k].key, steps[k].action));
                ASSERT_TRUE(macros.SetDelay(added->index, pos, steps[k].delay));
            }
        };
        add(u"click B",
            {{MACRO_KEY_LBUTTON, MACRO_ACTION_PRESS, 20}, {MACRO_KEY_LBUTTON, MACRO_ACTION_RELEASE, 20},
                {kVkB, MACRO_ACTION_PRESS, 20}, {kVkB, MACRO_ACTION_RELEASE, 20}});
        add(u"shift A",
            {{kVkLShift, MACRO_ACTION_PRESS, 20}, {'A', MACRO_ACTION_PRESS, 3000}, {'A', MACRO_ACTION_RELEASE, 20},
                {kVkB, MACRO_ACTION_PRESS, 20}, {kVkB, MACRO_ACTION_RELEASE, 20},
                {kVkLShift, MACRO_ACTION_RELEASE, 20}});
        ASSERT_TRUE(macros.Save(TestPorts(), (dir / "Macro.dat").string()));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
        const std::pair<const char*, int> keys[] = {{"K2", 41}, {"K3", 42}, {"K4", 26}, {"K5", 31}, {"K6", 27}};
        for (const auto& [key, code] : keys)
            ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", key, std::to_string(code)));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "MACRO_MODE2", "0"));
    }

    // Presses and releases a button of the virtual mouse.
    void Click(int button)
    {
        ASSERT_EQ(Mouse("press " + std::to_string(button)), "ok");
        ASSERT_EQ(Mouse("release " + std::to_string(button)), "ok");
    }

    // Waits until the emulator has recorded the expected events and checks
    // that no more came.
    void ExpectEvents(const std::vector<std::string>& expected, const char* what)
    {
        SCOPED_TRACE(what);
        WaitUntil([&] { return uinput.Events().size() >= expected.size(); }, 10s);
        // The action pass ends only after the last event's delay, and a press
        // that comes before then is dropped (presses during a pass are not
        // queued): let the pass end before the next press. Nothing more may
        // arrive meanwhile.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(uinput.Events(), expected);
        uinput.Command("clear");
    }

    EmulatedUinput uinput;
};

TEST_F(UinputE2E, MacroMuteAndShortcutArriveAsEvdevEvents)
{
    AssignFunctions();
    StartProgram();
    const std::string device = uinput.Command("device");
    EXPECT_NE(
        device.find(std::string("\"created\":true,\"creations\":1,\"name\":\"") + kUinputDeviceName), std::string::npos)
        << device;

    // The run click starts the driver and sends nothing.
    Click(6);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(uinput.Events(), std::vector<std::string>{});

    Click(2);
    ExpectEvents(Expected({Key(BTN_LEFT, 1), Key(BTN_LEFT, 0), Key(KEY_B, 1), Key(KEY_B, 0)}), "the macro");

    Click(4);
    ExpectEvents(Expected({Key(KEY_MUTE, 1), Key(KEY_MUTE, 0)}), "the mute key");

    Click(5);
    ExpectEvents(Expected({Key(KEY_LEFTCTRL, 1), Key(KEY_C, 1), Key(KEY_C, 0), Key(KEY_LEFTCTRL, 0)}), "copy");

    // A second press during the hold stops the macro once the hold is over:
    // it lets go of A and Shift, last pressed first, and plays nothing after
    // them (B would follow).
    Click(3);
    ASSERT_TRUE(WaitUntil([&] { return uinput.Events().size() >= 4; }, 10s)) << uinput.Command("events");
    Click(3);
    ExpectEvents(Expected({Key(KEY_LEFTSHIFT, 1), Key(KEY_A, 1), Key(KEY_A, 0), Key(KEY_LEFTSHIFT, 0)}),
        "the macro stopped early");
}

TEST_F(UinputE2E, AUinputThatCannotBeOpenedIsNamedOnceWithTheRuleCommand)
{
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K6", "27"));
    extraArgs = {"--input=uinput", "--uinput-path=" + (dir / "no-uinput").string()};
    const fs::path err = dir / "stderr.txt";
    std::vector<std::string> args = ProgramArgs();
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int failed = posix_spawn(&program, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(failed, 0);
    ASSERT_TRUE(WaitUntil([&] { return MainWindowVisible(); }, 10s)) << "the program does not run on without uinput";
    window = VisibleWindows("--name", kWindowTitle).front();
    // The run click starts the driver; the notice then takes the status line.
    ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s));
    Click(6);
    std::this_thread::sleep_for(300ms);
    Screenshot("uinput_unavailable.png");
    CloseThroughWindowMenu();
    EXPECT_EQ(WaitForProgramEnd(), 0);

    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = (dir / "no-uinput").string();
    EXPECT_NE(text.find("cannot open " + path), std::string::npos) << text;
    EXPECT_NE(text.find("60-kvo-tarvo.rules /etc/udev/rules.d/"), std::string::npos) << text;
    EXPECT_EQ(text.find("cannot open " + path), text.rfind("cannot open " + path)) << "said more than once:\n" << text;
}

}  // namespace
