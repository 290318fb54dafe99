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
    explicit RawEventMonitor(const std::string& display)
    {
        m_display = XOpenDisplay(display.c_str());
        if (!m_display)
            return;
        int event = 0, error = 0;
        int major = 2, minor = 0;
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
            if (!XPending(m_display)) {
                pollfd p{ConnectionNumber(m_display), POLLIN, 0};
                if (poll(&p, 1, 2000) <= 0)
                    break;
                continue;
            }
            XEvent ev;
            XNextEvent(m_display, &ev);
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
        uint8_t vk;
        int keycode;  // the evdev layout of Xvfb's US keymap
    };
    const Case cases[] = {
        {'A', 38},
        {'Z', 52},
        {'1', 10},
        {0x0D, 36},
        {0x1B, 9},
        {0x20, 65},
        {0x10, 50},
        {0xA1, 62},
        {0x11, 37},
        {0xA3, 105},
        {0x12, 64},
        {0xA5, 108},
        {0x5B, 133},
        {0x5D, 135},
        {0x25, 113},
        {0x2E, 119},
        {0x2C, 107},
        {0x13, 127},
        {0x70, 67},
        {0x7B, 96},
        {0x60, 90},
        {0x6F, 106},
        {0x90, 77},
        {0xBA, 47},
        {0xBB, 21},
        {0xC0, 49},
        {0xDC, 51},
        {0xDE, 48},
        {0xAD, 121},
        {0xAF, 123},
        {0xB3, 172},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int(c.vk));
        m_sink->KeyEvent(c.vk, m_sink->ScanCodeOf(c.vk), 0);
        m_sink->KeyEvent(c.vk, m_sink->ScanCodeOf(c.vk), KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY);
        EXPECT_EQ(
            m_monitor->Take(2), (std::vector<RawEvent>{{XI_RawKeyPress, c.keycode}, {XI_RawKeyRelease, c.keycode}}));
    }
}

TEST_F(XTestInputTest, KeysMissingFromTheLayoutGetASpareKeyCode)
{
    // F24 has neither a symbol nor a used position in Xvfb's keymap.
    m_sink->KeyEvent(0x87, 0, 0);
    m_sink->KeyEvent(0x87, 0, KEYEVENTF_KEYUP);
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
    m_sink->MouseEvent(MOUSEEVENTF_LEFTDOWN);
    m_sink->MouseEvent(MOUSEEVENTF_LEFTUP);
    m_sink->MouseEvent(MOUSEEVENTF_RIGHTDOWN);
    m_sink->MouseEvent(MOUSEEVENTF_RIGHTUP);
    m_sink->MouseEvent(MOUSEEVENTF_MIDDLEDOWN | MOUSEEVENTF_MIDDLEUP);
    EXPECT_EQ(m_monitor->Take(6),
        (std::vector<RawEvent>{{XI_RawButtonPress, 1}, {XI_RawButtonRelease, 1}, {XI_RawButtonPress, 3},
            {XI_RawButtonRelease, 3}, {XI_RawButtonPress, 2}, {XI_RawButtonRelease, 2}}));
}

TEST_F(XTestInputTest, KeysWithoutAnyXCounterpartAreDropped)
{
    m_sink->KeyEvent(0x1E, 0, 0);  // ACCEPT
    m_sink->KeyEvent(0x00, 0, 0);
    m_sink->MouseEvent(0);
    EXPECT_TRUE(m_monitor->Quiet());
}

TEST(XTestInputNoDisplay, EventsAreDroppedWithoutACrash)
{
    XTestInputSink sink("unix:no-such-display/:99999");
    EXPECT_FALSE(sink.Available());
    sink.KeyEvent('A', 0x1E, 0);
    sink.MouseEvent(MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(sink.ScanCodeOf('A'), 0x1E);  // the scan code needs no display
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
        const PointerAccel a = *PointerAccelOfSpeed(speed);
        const double value = double(a.numerator) / a.denominator;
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
    EXPECT_EQ(shell.GetPointerSpeed(), 10);  // the server's default is speed 10

    ASSERT_TRUE(shell.SetPointerSpeed(15));
    int num2 = 0, den2 = 0, threshold2 = 0;
    XGetPointerControl(display, &num2, &den2, &threshold2);
    EXPECT_EQ(num2 * 8, den2 * 36);    // 4.5 = 2 * 2.25
    EXPECT_EQ(threshold2, threshold);  // the user's threshold stays
    EXPECT_EQ(shell.GetPointerSpeed(), 15);

    // Out-of-range speeds are refused and change nothing.
    EXPECT_FALSE(shell.SetPointerSpeed(0));
    EXPECT_FALSE(shell.SetPointerSpeed(21));
    EXPECT_EQ(shell.GetPointerSpeed(), 15);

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
