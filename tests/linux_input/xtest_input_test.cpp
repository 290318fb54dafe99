#include "adapters/desktop/system_shell.h"
#include "adapters/x11/vk_keymap.h"
#include "adapters/x11/xtest_input.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <poll.h>

#include <vector>

namespace {

struct RawEvent {
    int type;
    int detail;
    bool operator==(const RawEvent&) const = default;
};

// A second X client that sees every key and button event once, whoever
// has the focus, through XInput2 raw events of the master devices.
class RawEventMonitor {
public:
    // Leaves Ready() false when the display, the extension or its version is not available. The
    // fixture has to check that before it calls Take or Quiet, which use the connection without
    // testing it.
    explicit RawEventMonitor(const std::string& display)
    {
        m_display = XOpenDisplay(display.c_str());
        if (!m_display)
            return;
        int event = 0, error = 0;
        int major = 2, minor = 0;
        // The opcode stored here is what Take later compares with each cookie's extension. The
        // version request comes before the event selection because XInput2 expects a client to
        // announce its version first.
        if (!XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error)
            || XIQueryVersion(m_display, &major, &minor) != Success)
            return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
        // Waits until the server has processed the selection. Without this round trip, events sent
        // over the sink's own connection could reach the server before the monitor is listening.
        XSync(m_display, False);
        m_ready = true;
    }
    ~RawEventMonitor()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ready() const { return m_ready; }
    Display* display() { return m_display; }

    // The next count events, waiting up to two seconds for them.
    std::vector<RawEvent> Take(size_t count)
    {
        std::vector<RawEvent> out;
        while (out.size() < count) {
            // XPending comes before poll because Xlib may already have read events from the socket
            // into its own queue, and poll would then wait for data that has already arrived.
            if (!XPending(m_display)) {
                pollfd p{ConnectionNumber(m_display), POLLIN, 0};
                // The two seconds start again whenever the socket delivers something, so they
                // limit each gap and not the whole call. On a timeout the result is shorter than
                // count, and the vector comparison in the test fails.
                if (poll(&p, 1, 2000) <= 0)
                    break;
                continue;
            }
            XEvent ev;
            XNextEvent(m_display, &ev);
            // XGetEventData stands last so that it runs only for cookies of the right extension.
            // Data fetched here belongs to this client until XFreeEventData below.
            if (ev.type != GenericEvent || ev.xcookie.extension != m_opcode || !XGetEventData(m_display, &ev.xcookie))
                continue;
            const auto* raw = static_cast<XIRawEvent*>(ev.xcookie.data);
            out.push_back({ev.xcookie.evtype, raw->detail});
            XFreeEventData(m_display, &ev.xcookie);
        }
        return out;
    }
    // True when nothing arrives within a short while.
    bool Quiet()
    {
        XSync(m_display, False);
        pollfd p{ConnectionNumber(m_display), POLLIN, 0};
        // Zero from poll means that the 200 ms passed with no input. An error returns -1 and so
        // does not count as quiet.
        return !XPending(m_display) && poll(&p, 1, 200) == 0;
    }

private:
    Display* m_display = nullptr;
    int m_opcode = 0;
    bool m_ready = false;
};

class XTestInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so without a server neither the monitor nor the
        // sink is created and the test body does not run.
        REQUIRE_XVFB();
        m_monitor = std::make_unique<RawEventMonitor>(XvfbEnvironment::Get().Display());
        ASSERT_TRUE(m_monitor->Ready());
        m_sink = std::make_unique<XTestInputSink>(XvfbEnvironment::Get().Display());
        ASSERT_TRUE(m_sink->Available());
    }
    std::unique_ptr<RawEventMonitor> m_monitor;
    std::unique_ptr<XTestInputSink> m_sink;
};

}  // namespace

TEST_F(XTestInputTest, KeysArriveWithTheirXKeyCodes)
{
    struct Case {
        InputKey key;
        int keycode;  // the evdev layout of Xvfb's US keymap
    };
    const Case cases[] = {
        {InputKey::A, 38},
        {InputKey::Z, 52},
        {InputKey::Digit1, 10},
        {InputKey::Enter, 36},
        {InputKey::KeypadEnter, 104},
        {InputKey::Escape, 9},
        {InputKey::Space, 65},
        {InputKey::LeftShift, 50},
        {InputKey::RightShift, 62},
        {InputKey::LeftControl, 37},
        {InputKey::RightControl, 105},
        {InputKey::LeftAlt, 64},
        {InputKey::RightAlt, 108},
        {InputKey::LeftWindows, 133},
        {InputKey::ContextMenu, 135},
        {InputKey::Left, 113},
        {InputKey::KeypadLeft, 83},
        {InputKey::Home, 110},
        {InputKey::KeypadHome, 79},
        {InputKey::Delete, 119},
        {InputKey::KeypadDelete, 91},
        {InputKey::PrintScreen, 107},
        {InputKey::Pause, 127},
        {InputKey::F1, 67},
        {InputKey::F12, 96},
        {InputKey::Keypad0, 90},
        {InputKey::KeypadDivide, 106},
        {InputKey::NumLock, 77},
        {InputKey::Semicolon, 47},
        {InputKey::Equal, 21},
        {InputKey::Grave, 49},
        {InputKey::Backslash, 51},
        {InputKey::Apostrophe, 48},
        {InputKey::VolumeMute, 121},
        {InputKey::VolumeUp, 123},
        {InputKey::MediaPlayPause, 172},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KeyName(c.key));
        m_sink->SendKey(c.key, InputAction::Press);
        m_sink->SendKey(c.key, InputAction::Release);
        EXPECT_EQ(
            m_monitor->Take(2), (std::vector<RawEvent>{{XI_RawKeyPress, c.keycode}, {XI_RawKeyRelease, c.keycode}}));
    }
}

TEST_F(XTestInputTest, KeysMissingFromTheLayoutGetASpareKeyCode)
{
    // F24 has neither a symbol nor a used position in Xvfb's keymap.
    m_sink->SendKey(InputKey::F24, InputAction::Press);
    m_sink->SendKey(InputKey::F24, InputAction::Release);
    const std::vector<RawEvent> events = m_monitor->Take(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].detail, events[1].detail);
    int perKeycode = 0;
    KeySym* syms = XGetKeyboardMapping(m_monitor->display(), static_cast<KeyCode>(events[0].detail), 1, &perKeycode);
    ASSERT_NE(syms, nullptr);
    EXPECT_EQ(syms[0], static_cast<KeySym>(XK_F24));
    XFree(syms);
}

TEST_F(XTestInputTest, MouseButtonsAreOneThreeTwo)
{
    m_sink->SendButton(MouseButton::Left, InputAction::Press);
    m_sink->SendButton(MouseButton::Left, InputAction::Release);
    m_sink->SendButton(MouseButton::Right, InputAction::Press);
    m_sink->SendButton(MouseButton::Right, InputAction::Release);
    m_sink->SendButton(MouseButton::Middle, InputAction::Press);
    m_sink->SendButton(MouseButton::Middle, InputAction::Release);
    EXPECT_EQ(m_monitor->Take(6),
        (std::vector<RawEvent>{{XI_RawButtonPress, 1}, {XI_RawButtonRelease, 1}, {XI_RawButtonPress, 3},
            {XI_RawButtonRelease, 3}, {XI_RawButtonPress, 2}, {XI_RawButtonRelease, 2}}));
}

TEST_F(XTestInputTest, KeysWithoutAnyXCounterpartAreDropped)
{
    m_sink->SendKey(InputKey::Accept, InputAction::Press);
    m_sink->SendKey(InputKey::NoKey, InputAction::Press);
    m_sink->SendKey(static_cast<InputKey>(250), InputAction::Press);
    m_sink->SendButton(static_cast<MouseButton>(7), InputAction::Press);
    EXPECT_TRUE(m_monitor->Quiet());
}

TEST_F(XTestInputTest, RecordedKeyCodesFollowNumLockOnTheNumberPadOnly)
{
    Display* display = m_monitor->display();
    const unsigned int numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    ASSERT_NE(numLock, 0u);
    struct Case {
        int keycode;
        unsigned int state;
        InputKey key;
    };
    const Case cases[] = {
        {79, 0, InputKey::KeypadHome},
        {79, numLock, InputKey::Keypad7},
        {79, numLock | ShiftMask, InputKey::KeypadHome},  // Shift gives the other symbol back
        {84, 0, InputKey::Clear},
        {84, numLock, InputKey::Keypad5},
        {91, 0, InputKey::KeypadDelete},
        {91, numLock, InputKey::KeypadDecimal},
        {104, numLock, InputKey::KeypadEnter},
        {106, 0, InputKey::KeypadDivide},
        {10, numLock, InputKey::Digit1},  // keys off the pad keep their unshifted symbol
        {10, numLock | ShiftMask, InputKey::Digit1},
        {110, numLock, InputKey::Home},
        {38, 0, InputKey::A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key code " << c.keycode << " state " << c.state);
        EXPECT_STREQ(KeyName(KeyOfXKeycode(display, static_cast<uint8_t>(c.keycode), c.state)), KeyName(c.key));
    }
}

TEST(XTestInputNoDisplay, EventsAreDroppedWithoutACrash)
{
    XTestInputSink sink("unix:no-such-display/:99999");
    EXPECT_FALSE(sink.Available());
    sink.SendKey(InputKey::A, InputAction::Press);
    sink.SendButton(MouseButton::Left, InputAction::Press);
}

TEST(PointerSpeed, SpeedsMapMonotonicallyOntoTheAcceleration)
{
    EXPECT_EQ(PointerAccelOfSpeed(10), (PointerAccel{2, 1}));
    EXPECT_EQ(PointerAccelOfSpeed(1), (PointerAccel{1, 16}));
    EXPECT_EQ(PointerAccelOfSpeed(20), (PointerAccel{7, 1}));
    EXPECT_FALSE(PointerAccelOfSpeed(0));
    EXPECT_FALSE(PointerAccelOfSpeed(21));
    EXPECT_FALSE(PointerAccelOfSpeed(-10));
    double last = 0;
    for (int speed = 1; speed <= 20; ++speed) {
        // Dereferencing is fine over the whole loop because 1 and 20 are the ends of the accepted
        // range; 0 and 21 give no value.
        const PointerAccel a = *PointerAccelOfSpeed(speed);
        const double value = double(a.numerator) / a.denominator;
        // Strict growth gives every speed its own ratio, which the way back from ratio to speed
        // below depends on.
        EXPECT_GT(value, last) << speed;
        last = value;
        EXPECT_EQ(SpeedOfPointerAccel(a.numerator, a.denominator), speed);
    }
    EXPECT_EQ(SpeedOfPointerAccel(5, 0), 10);  // a broken reading counts as the default
}

TEST(PointerSpeed, SetAndGetRoundTripThroughTheServer)
{
    REQUIRE_XVFB();
    LinuxSystemShell shell(XvfbEnvironment::Get().Display());
    Display* display = XOpenDisplay(XvfbEnvironment::Get().Display().c_str());
    ASSERT_NE(display, nullptr);
    int num = 0, den = 0, threshold = 0;
    XGetPointerControl(display, &num, &den, &threshold);
    // Holds only while nothing has changed the acceleration on the shared server before this test.
    EXPECT_EQ(shell.GetPointerSpeed(), 10);  // the server's default is speed 10

    ASSERT_TRUE(shell.SetPointerSpeed(15));
    int num2 = 0, den2 = 0, threshold2 = 0;
    XGetPointerControl(display, &num2, &den2, &threshold2);
    // Cross-multiplied so that the server may report the ratio in any form: 36/8 and 9/2 both
    // pass, since 9 * 8 = 2 * 36 = 72.
    EXPECT_EQ(num2 * 8, den2 * 36);    // 4.5 = 2 * 2.25
    EXPECT_EQ(threshold2, threshold);  // the user's threshold stays
    EXPECT_EQ(shell.GetPointerSpeed(), 15);

    // Out-of-range speeds are refused and change nothing.
    EXPECT_FALSE(shell.SetPointerSpeed(0));
    EXPECT_FALSE(shell.SetPointerSpeed(21));
    EXPECT_EQ(shell.GetPointerSpeed(), 15);

    // Also puts the shared server back to the 2/1 that speed 10 stands for.
    ASSERT_TRUE(shell.SetPointerSpeed(10));
    XGetPointerControl(display, &num2, &den2, &threshold2);
    EXPECT_EQ(num2, 2);
    EXPECT_EQ(den2, 1);
    XCloseDisplay(display);
}

TEST(PointerSpeed, NoDisplayReadsNothingAndSetsNothing)
{
    LinuxSystemShell shell("unix:no-such-display/:99999");
    EXPECT_FALSE(shell.GetPointerSpeed());
    EXPECT_FALSE(shell.SetPointerSpeed(10));
}
