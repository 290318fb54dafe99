// Run under the thread sanitizer build too: the listener, a flood of input
// reports, the window thread applying profiles and the action thread sending
// DPI levels at the same time.
#include "device_fixture.h"

#include "core/device/listener.h"

#include <thread>

TEST_F(DeviceTest, FloodOfButtonReportsWhileApplyAndDpiLevelsRun)
{
    SetButtons({1, 31, 3, 5, 41, 6});
    profile.number = 1;
    profile.pointerSpeed = 10;
    ASSERT_TRUE(m_device.Open());
    ApplyProfile(parts);
    handover.driverRunning = true;

    ListenerThread listener(listenerParts);
    listener.Start();
    std::atomic<bool> stop{false};
    std::atomic<int> events{0};
    // A stand-in for the action thread: takes each event and clears the flags.
    std::thread action([&] {
        while (handover.WaitForButtonEvent(stop)) {
            const uint8_t code = handover.eventCode.load(std::memory_order_relaxed);
            EXPECT_TRUE(code == 0xF2 || code == 0xF4) << int(code);
            ++events;
            handover.stopMacro = false;
            handover.buttonEvent.store(false, std::memory_order_release);
        }
    });
    std::thread flood([&] {
        for (int i = 0; i < 2000; ++i) {
            Model().Press(i % 2 ? 2 : 5);
            Model().Release(i % 2 ? 2 : 5);
        }
    });
    // A DPI button's report goes out from the action thread while the window
    // thread applies.
    std::thread dpiButton([&] {
        for (int i = 0; i < 100; ++i)
            SendDpiLevel(m_device, applied, 0);
    });
    for (int i = 0; i < 100; ++i)
        ApplyProfile(parts);
    dpiButton.join();
    flood.join();
    // On a busy machine the listener may still be behind the queued reports;
    // stopping it now would drop them all. Let it catch up to an event first.
    for (int i = 0; i < 500 && events.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    listener.Stop();
    stop = true;
    handover.NotifyButtonEvent();
    action.join();

    // Every report the mouse got is whole: one of the reports an apply sends
    // (the DPI button sends the same level report).
    const std::vector<Bytes> valid = {
        Report(0x10, 1, 1),
        Report(0x10, 2, 31),
        Report(0x10, 3, 3),
        Report(0x10, 5, 5),
        Report(0x10, 4, 31),
        Report(0x10, 6, 31),
        Report(0x11, 0, 0),
        Report(0x09, 0, 0x80),
    };
    const auto log = Model().Log();
    EXPECT_EQ(log.size(), 8u * 101u + 100u);
    for (const auto& entry : log) {
        EXPECT_TRUE(entry.accepted);
        EXPECT_NE(std::find(valid.begin(), valid.end(), entry.bytes), valid.end());
    }
    EXPECT_GT(events.load(), 0);
}
