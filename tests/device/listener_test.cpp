#include "device_fixture.h"

#include "core/device/listener.h"

#include <chrono>
#include <thread>

using A = ListenerAction;

TEST(ListenerDecisionTest, Table)
{
    struct Case {
        Bytes report;
        bool running;
        bool pending;
        int mode;
        ListenerAction expected;
    } cases[] = {
        // Running, normal mode: a press raises an event; a press while one
        // is pending stops the macro; a release does nothing.
        {{0x06, 0xF2}, true, false, 0, A::RaiseEvent},
        {{0x06, 0xF2}, true, true, 0, A::StopMacro},
        {{0x06, 0x00}, true, false, 0, A::None},
        {{0x06, 0x00}, true, true, 0, A::None},
        // Running, hold mode: a release stops; a press while pending does nothing.
        {{0x06, 0xF2}, true, false, 1, A::RaiseEvent},
        {{0x06, 0x00}, true, true, 1, A::StopMacro},
        {{0x06, 0xF2}, true, true, 1, A::None},
        // Hand-edited modes behave as hold mode, even ones.
        {{0x06, 0x00}, true, true, 2, A::StopMacro},
        {{0x06, 0xF2}, true, true, 2, A::None},
        {{0x06, 0x00}, true, false, -1, A::StopMacro},
        // Events that are no button press; byte 0 is not looked at while running.
        {{0x06, 0xF0}, true, false, 0, A::None},
        {{0x06, 0x7F}, true, false, 0, A::None},
        {{0x06, 0x01}, true, false, 1, A::None},
        {{0x06, 0xF9}, true, false, 0, A::RaiseEvent},
        {{0x05, 0xF3}, true, false, 0, A::RaiseEvent},
        // Waiting for the run click: only 06 00 starts the driver.
        {{0x06, 0xF3}, false, false, 0, A::None},
        {{0x06, 0x00}, false, false, 0, A::StartDriver},
        {{0x06, 0x00}, false, true, 1, A::StartDriver},
        {{0x05, 0x00}, false, false, 0, A::None},
        // Too short to carry an event.
        {{0x06}, true, false, 0, A::None},
        {{}, false, false, 0, A::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideListenerAction(c.report.data(), c.report.size(), c.running, c.pending, c.mode), c.expected)
            << "report " << (c.report.size() > 1 ? int(c.report[1]) : -1) << " running " << c.running << " pending "
            << c.pending << " mode " << c.mode;
    }
}

TEST_F(DeviceTest, HandlingAReportUpdatesTheSharedState)
{
    const Bytes press = {0x06, 0xF2, 0, 0, 0, 0, 0, 0};
    const Bytes release = {0x06, 0x00, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(HandleInputReport(listenerParts, press.data(), press.size()), A::RaiseEvent);
    EXPECT_TRUE(handover.buttonEvent.load());
    EXPECT_EQ(handover.eventCode.load(), 0xF2);
    const Bytes other = {0x06, 0xF5};
    EXPECT_EQ(HandleInputReport(listenerParts, other.data(), other.size()), A::StopMacro);
    EXPECT_EQ(handover.eventCode.load(), 0xF2);  // the pending event's code is kept
    EXPECT_TRUE(handover.stopMacro.load());

    handover.driverRunning = false;
    m_blink.started = true;
    m_blink.on = true;
    EXPECT_EQ(HandleInputReport(listenerParts, release.data(), release.size()), A::StartDriver);
    EXPECT_TRUE(handover.driverRunning.load());
    EXPECT_FALSE(m_blink.started.load());
    EXPECT_FALSE(m_blink.on.load());
    EXPECT_EQ(m_ui.Invalidations(), 1);
}

TEST_F(DeviceTest, HoldModeStopRequestsBelongToTheEventTheyFollow)
{
    // A release left over from an earlier short action must not stop the
    // next macro; a release that follows the press must, even if the action
    // thread has not woken yet.
    applied.Update([](AppliedProfile& copy) { copy.macroMode = 1; });
    handover.stopMacro = true;
    const Bytes press = {0x06, 0xF2, 0, 0, 0, 0, 0, 0};
    const Bytes release = {0x06, 0x00, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(HandleInputReport(listenerParts, press.data(), press.size()), A::RaiseEvent);
    EXPECT_FALSE(handover.stopMacro.load());
    EXPECT_EQ(HandleInputReport(listenerParts, release.data(), release.size()), A::StopMacro);
    EXPECT_TRUE(handover.stopMacro.load());
}

namespace {
// Waits for a condition the listener thread brings about; the bound only
// keeps a broken build from hanging, it measures nothing.
template <class F> bool Eventually(F condition)
{
    for (int i = 0; i < 5000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}
}  // namespace

TEST_F(DeviceTest, ListenerThreadFollowsTheMouseFromRunClickToEvents)
{
    ListenerThread listener(listenerParts);
    listener.Start();  // before the mouse is opened, as at start-up
    SetButtons({1, 31, 3, 5, 4, 6});
    ASSERT_TRUE(m_device.Open());
    ApplyProfile(parts, RunClick::Ask);  // the user's apply
    ASSERT_FALSE(handover.driverRunning.load());
    ASSERT_TRUE(m_mouse->WaitForBlockedReader(std::chrono::seconds(5)));

    // The run click: the press is ignored, the release starts the driver.
    EXPECT_EQ(Model().HandleCommand("press 2"), "ok");
    EXPECT_EQ(Model().HandleCommand("release 2"), "ok");
    ASSERT_TRUE(Eventually([&] { return handover.driverRunning.load(); }));
    EXPECT_FALSE(handover.buttonEvent.load());

    // The next press is handed to the action thread, which wakes at once.
    std::atomic<bool> stop{false};
    std::atomic<bool> woken{false};
    std::thread action([&] { woken = handover.WaitForButtonEvent(stop); });
    EXPECT_EQ(Model().HandleCommand("press 2"), "ok");
    action.join();
    EXPECT_TRUE(woken.load());
    EXPECT_EQ(handover.eventCode.load(), 0xF2);
    listener.Stop();
}

TEST_F(DeviceTest, ListenerWaitsWithoutAMouseAndStops)
{
    ListenerThread listener(listenerParts);
    listener.Start();
    // No device: the thread waits for a discovery and still stops on request.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(m_mouse->BlockedReaders(), 0);
    listener.Stop();

    // Blocked in a read of an open mouse: Stop() wakes it too.
    ASSERT_TRUE(m_device.Open());
    listener.Start();
    ASSERT_TRUE(m_mouse->WaitForBlockedReader(std::chrono::seconds(5)));
    listener.Stop();
    EXPECT_EQ(m_mouse->BlockedReaders(), 0);
}

TEST_F(DeviceTest, ListenerPicksUpTheMouseAfterUnplugAndPlug)
{
    m_mouse->SetChangeCallback(
        [this](const std::string& path, bool arrived) { m_device.DeviceNodeChanged(path, arrived); });
    SetButtons({1, 31, 3, 5, 4, 6});
    ASSERT_TRUE(m_device.Open());
    ApplyProfile(parts);
    handover.driverRunning = true;
    ListenerThread listener(listenerParts);
    listener.Start();
    ASSERT_TRUE(m_mouse->WaitForBlockedReader(std::chrono::seconds(5)));
    EXPECT_EQ(Model().HandleCommand("unplug"), "ok");
    EXPECT_EQ(Model().HandleCommand("press 2"), "error: the mouse is unplugged");
    EXPECT_EQ(Model().HandleCommand("plug"), "ok");
    ASSERT_TRUE(m_device.IsPresent());
    ASSERT_TRUE(Eventually([&] { return m_mouse->BlockedReaders() == 1; }));
    EXPECT_EQ(Model().HandleCommand("press 2"), "ok");
    EXPECT_TRUE(Eventually([&] { return handover.buttonEvent.load(); }));
    EXPECT_EQ(handover.eventCode.load(), 0xF2);
    listener.Stop();
}

TEST(ButtonEventWaitTest, AnEventRaisedBeforeTheWaitIsNotLostAndStopEndsTheWait)
{
    DriverHandover handover;
    std::atomic<bool> stop{false};
    handover.eventCode = 0xF3;
    handover.buttonEvent.store(true, std::memory_order_release);
    handover.NotifyButtonEvent();
    EXPECT_TRUE(handover.WaitForButtonEvent(stop));
    handover.buttonEvent = false;

    std::thread waiter([&] { EXPECT_FALSE(handover.WaitForButtonEvent(stop)); });
    stop = true;
    handover.NotifyButtonEvent();
    waiter.join();
}
