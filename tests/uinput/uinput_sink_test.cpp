// The uinput sink: which sink the session gets, and what the sink writes to
// uinput (checked through the FUSE uinput emulator, which records the device
// it was asked for and every event).
#include "adapters/desktop/input_choice.h"
#include "adapters/uinput/uinput_input.h"
#include "uinput/emulated_uinput.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each row gives the forced choice, the two session variables (nullptr when unset) and whether an
// X display opens, with the backend that must come out.
TEST(InputChoice, SessionAndCommandLineDecide)
{
    struct Case {
        const char* forced;
        const char* sessionType;
        const char* waylandDisplay;
        bool xOpens;
        InputBackend expected;
    };
    const Case cases[] = {
        {"", "x11", nullptr, true, InputBackend::XTest},
        {"", nullptr, nullptr, true, InputBackend::XTest},
        {"", "wayland", nullptr, true, InputBackend::Uinput},
        {"", "x11", "wayland-0", true, InputBackend::Uinput},
        {"", "tty", "", true, InputBackend::XTest},
        {"", nullptr, nullptr, false, InputBackend::Uinput},
        {"xtest", "wayland", "wayland-0", false, InputBackend::XTest},
        {"uinput", "x11", nullptr, true, InputBackend::Uinput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("forced '") + c.forced + "', session " + (c.sessionType ? c.sessionType : "unset")
            + ", WAYLAND_DISPLAY " + (c.waylandDisplay ? c.waylandDisplay : "unset"));
        // A Wayland display name counts even when the session type says x11, while an empty one
        // counts as unset, as the tty row shows.
        const bool wayland = IsWaylandSession(c.sessionType, c.waylandDisplay);
        // The X check is passed as a callable. It decides the sixth row, where nothing is forced
        // and no Wayland is seen; a forced xtest holds even though X does not open.
        EXPECT_EQ(ChooseInputBackend(c.forced, wayland, [&] { return c.xOpens; }), c.expected);
    }
}

// A key or button event as the emulator lists it, type 1 being EV_KEY: Key(KEY_A, 1) gives
// "1:30:1", a press, and value 0 is a release.
std::string Key(int code, int value)
{
    return "1:" + std::to_string(code) + ":" + std::to_string(value);
}
// EV_SYN with SYN_REPORT, which closes a group of events; readers of the device act on what came
// before it.
const std::string kSyn = "0:0:0";

// The key bits of the emulator's device line.
std::set<int> KeysOf(const std::string& device)
{
    std::set<int> keys;
    const size_t at = device.find("\"keys\":[");
    if (at == std::string::npos)
        return keys;
    // The 8 is the length of the searched text, so the list starts just after its bracket and
    // stops before the closing one: "keys":[30,272] gives 30 and 272.
    std::stringstream list(device.substr(at + 8, device.find(']', at) - at - 8));
    std::string number;
    while (std::getline(list, number, ','))
        keys.insert(std::stoi(number));
    return keys;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own emulator and no
// events from another.
class UinputSink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One string serves both outcomes: a machine that cannot run the emulator skips the test,
        // while an emulator that could run but did not start fails it. FAIL returns at once, so a
        // failed start does not reach the skip.
        std::string reason = EmulatedUinput::SkipReason();
        if (reason.empty() && !emulator.Start(reason))
            FAIL() << reason;
        if (!reason.empty())
            GTEST_SKIP() << reason;
    }

    EmulatedUinput emulator;
};

TEST_F(UinputSink, CreatesOneKeyboardAndMouseDeviceAndWritesEachEventWithItsSyn)
{
    {
        // The sink lives in its own block so that it is destroyed while the emulator still runs,
        // and the check after the block can see the device gone.
        UinputInputSink sink(emulator.Path());
        // An empty string means success; the assertion ends the test here because all that follows
        // needs the device.
        ASSERT_EQ(sink.Create(), "");
        const std::string device = emulator.Command("device");
        // One creation shows that keys and buttons share a single device.
        EXPECT_NE(device.find("\"created\":true,\"creations\":1"), std::string::npos) << device;
        EXPECT_NE(device.find(std::string("\"name\":\"") + kUinputDeviceName + "\""), std::string::npos) << device;
        EXPECT_NE(device.find("\"ev\":[1,2]"), std::string::npos) << device;  // EV_KEY, EV_REL
        const std::set<int> keys = KeysOf(device);
        for (int code : {KEY_A, KEY_LEFTCTRL, KEY_MUTE, KEY_F24, BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
            EXPECT_TRUE(keys.count(code)) << code << " missing from " << device;

        sink.SendKey(InputKey::LeftControl, InputAction::Press);
        sink.SendKey(InputKey::A, InputAction::Press);
        sink.SendKey(InputKey::A, InputAction::Release);
        sink.SendKey(InputKey::LeftControl, InputAction::Release);
        sink.SendKey(InputKey::VolumeMute, InputAction::Press);
        // A key with no Linux key, or none at all, is dropped, not sent as
        // something else.
        sink.SendKey(InputKey::Junja, InputAction::Press);
        sink.SendKey(InputKey::NoKey, InputAction::Press);
        sink.SendKey(static_cast<InputKey>(250), InputAction::Press);
        sink.SendButton(MouseButton::Left, InputAction::Press);
        sink.SendButton(MouseButton::Right, InputAction::Release);
        sink.SendButton(MouseButton::Middle, InputAction::Press);
        sink.SendButton(static_cast<MouseButton>(7), InputAction::Press);

        // Twelve calls were made and four of them dropped, so eight events remain, each followed
        // by its own SYN. The comparison is exact and in order: a dropped call that still wrote a
        // lone SYN would fail it.
        const std::vector<std::string> expected
            = {Key(KEY_LEFTCTRL, 1), kSyn, Key(KEY_A, 1), kSyn, Key(KEY_A, 0), kSyn, Key(KEY_LEFTCTRL, 0), kSyn,
                Key(KEY_MUTE, 1), kSyn, Key(BTN_LEFT, 1), kSyn, Key(BTN_RIGHT, 0), kSyn, Key(BTN_MIDDLE, 1), kSyn};
        EXPECT_EQ(emulator.Events(), expected);
    }
    // The device goes with the sink.
    EXPECT_NE(emulator.Command("device").find("\"created\":false"), std::string::npos) << emulator.Command("device");
}

// Needs no emulator, so it also runs where the fixture's tests skip. Create reports the system's
// text for the failed open, and the sends afterwards only have to return without a device.
TEST(UinputSinkWithoutDevice, SaysWhyAndDropsEvents)
{
    UinputInputSink sink("/nonexistent/kvo-uinput");
    EXPECT_EQ(sink.Create(), "No such file or directory");
    EXPECT_FALSE(sink.Created());
    sink.SendKey(InputKey::A, InputAction::Press);
    sink.SendButton(MouseButton::Left, InputAction::Press);
}

}  // namespace
