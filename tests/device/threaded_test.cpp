// Run under the thread sanitizer build too: the listener, a flood of input
// reports and two threads applying profiles at once.
#include "device_fixture.h"

#include "core/device/listener.h"

#include <thread>

TEST_F(DeviceTest, FloodOfButtonReportsWhileTwoThreadsApply) {
    SetButtons({1, 31, 3, 5, 41, 6});
    g_nCurConfig = 1;
    g_byDpiSpeed = 10;
    ASSERT_TRUE(m_device.Open());
    ApplyProfile(m_device, m_blink);
    g_bDriverRunning = 1;

    ListenerThread listener(m_device, m_blink);
    listener.Start();
    std::atomic<bool> stop{false};
    std::atomic<int> events{0};
    // A stand-in for the action thread: takes each event and clears the flags.
    std::thread action([&] {
        while (WaitForButtonEvent(stop)) {
            const uint8_t code = g_byButtonEventCode.load(std::memory_order_relaxed);
            EXPECT_TRUE(code == 0xF2 || code == 0xF4) << int(code);
            ++events;
            g_bStopMacro = 0;
            g_bButtonEvent.store(0, std::memory_order_release);
        }
    });
    std::thread flood([&] {
        for (int i = 0; i < 2000; ++i) {
            Model().Press(i % 2 ? 2 : 5);
            Model().Release(i % 2 ? 2 : 5);
        }
    });
    std::thread actionApplies([this] {
        for (int i = 0; i < 100; ++i) ApplyProfile(m_device, m_blink);
    });
    for (int i = 0; i < 100; ++i) ApplyProfile(m_device, m_blink);
    actionApplies.join();
    flood.join();
    listener.Stop();
    stop = true;
    NotifyButtonEvent();
    action.join();

    // Every report the mouse got is whole: one of the reports an apply sends.
    const std::vector<Bytes> valid = {
        Report(0x10, 1, 1), Report(0x10, 2, 31), Report(0x10, 3, 3), Report(0x10, 5, 5),
        Report(0x10, 4, 31), Report(0x10, 6, 31), Report(0x11, 0, 0), Report(0x09, 0, 0x80),
    };
    const auto log = Model().Log();
    EXPECT_EQ(log.size(), 8u * 201u);
    for (const auto& entry : log) {
        EXPECT_TRUE(entry.accepted);
        EXPECT_NE(std::find(valid.begin(), valid.end(), entry.bytes), valid.end());
    }
    EXPECT_GT(events.load(), 0);
}
