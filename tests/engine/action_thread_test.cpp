#include "engine_fixture.h"

#include "core/device/listener.h"
#include "core/device/reaction_times.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const uint8_t kPressButton1[] = {0x06, 0xF1, 0, 0, 0, 0, 0, 0};

// Waits (briefly, never long) until pred holds.
template <typename Pred> bool Eventually(Pred pred)
{
    for (int i = 0; i < 20000; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return pred();
}

// Real waits, ended early by WakeSleepers and for good by Interrupt, as the
// program's clock does.
class WakeableClock : public Clock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    bool SleepUntil(TimePoint deadline) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const uint64_t wakes = m_wakes;
        m_cv.wait_until(lock, deadline, [&] { return m_interrupted || m_wakes != wakes; });
        return !m_interrupted;
    }
    void Interrupt() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = true;
        m_cv.notify_all();
    }
    void WakeSleepers() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_wakes;
        m_cv.notify_all();
    }
    bool SleepUntilCancelled(TimePoint deadline, const std::atomic<uint8_t>& cancel) override
    {
        if (beforeSleep)
            std::exchange(beforeSleep, nullptr)();
        std::unique_lock<std::mutex> lock(m_mutex);
        const uint64_t wakes = m_wakes;
        m_cv.wait_until(lock, deadline, [&] { return m_interrupted || m_wakes != wakes || cancel.load() != 0; });
        return !m_interrupted;
    }
    int64_t MillisecondsOfDay() override { return 0; }

    // Runs once on the sleeping thread just before its next sleep begins.
    std::function<void()> beforeSleep;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_interrupted = false;
    uint64_t m_wakes = 0;
};

}  // namespace

class ActionThreadTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        profile.buttonFunctions[1] = 36;  // each pass leaves one "computer" in the fake shell
    }
    size_t Passes() const { return m_shell.Actions().size(); }
    // Publishes the profile as applied (the thread acts on nothing else) and
    // starts the thread.
    void Start(ActionThread& thread)
    {
        applied.Publish(AppliedCopyOf(profile));
        thread.Start();
    }

    ReactionTimes reactionTimes;
    const ListenerParts listenerParts{m_ports, m_device, handover, m_animations.blink, applied, reactionTimes};
};

TEST_F(ActionThreadTest, EveryEventRaisedWhileIdleGetsExactlyOnePass)
{
    ActionThread thread(parts);
    Start(thread);
    for (int i = 1; i <= 300; ++i) {
        ASSERT_EQ(HandleInputReport(listenerParts, kPressButton1, sizeof kPressButton1), ListenerAction::RaiseEvent);
        ASSERT_TRUE(Eventually([&] { return !handover.buttonEvent.load(); }));
        ASSERT_EQ(Passes(), static_cast<size_t>(i));
    }
    thread.Stop();
}

TEST_F(ActionThreadTest, FloodOfReportsGivesOnePassPerAcceptedEvent)
{
    // The listener side runs flat out on its own thread; every press it turns
    // into an event must get its pass, and presses during a pass are dropped
    // (they become stop requests).
    ActionThread thread(parts);
    Start(thread);
    int raised = 0;
    std::thread listener([&] {
        for (int i = 0; i < 20000; ++i)
            if (HandleInputReport(listenerParts, kPressButton1, sizeof kPressButton1) == ListenerAction::RaiseEvent)
                ++raised;
    });
    listener.join();
    ASSERT_TRUE(Eventually([&] { return !handover.buttonEvent.load(); }));
    thread.Stop();
    EXPECT_GT(raised, 0);
    EXPECT_EQ(Passes(), static_cast<size_t>(raised));
}

TEST_F(ActionThreadTest, StaleStopFromIdleTimeDoesNotCutTheNextMacro)
{
    // In hold mode the release of a button whose (short) action already ended
    // raises a stop while the engine is idle; the next macro must play whole.
    profile.macroMode = 1;
    SetMacro(0, {{'K', 1, 1}, {'K', 2, 1}}, 0, 1);
    profile.buttonFunctions[2] = 41;
    m_clock.onSleep = [this](int index) {
        if (index == 9)  // the held button is released during the fifth pass
            handover.stopMacro = true;
    };
    ActionThread thread(parts);
    Start(thread);
    const uint8_t release[] = {0x06, 0x00};
    ASSERT_EQ(HandleInputReport(listenerParts, release, sizeof release), ListenerAction::StopMacro);
    const uint8_t press2[] = {0x06, 0xF2};
    ASSERT_EQ(HandleInputReport(listenerParts, press2, sizeof press2), ListenerAction::RaiseEvent);
    ASSERT_TRUE(Eventually([&] { return !handover.buttonEvent.load(); }));
    thread.Stop();
    EXPECT_EQ(m_input.Calls().size(), 10u);
}

TEST_F(ActionThreadTest, StopEndsAHoldModeMacroAndJoins)
{
    profile.macroMode = 1;
    SetMacro(0, {{0xF0, 1, 1000}, {0xF0, 2, 1000}});
    profile.buttonFunctions[1] = 41;
    ActionThread thread(parts);
    Start(thread);
    ASSERT_EQ(HandleInputReport(listenerParts, kPressButton1, sizeof kPressButton1), ListenerAction::RaiseEvent);
    ASSERT_TRUE(Eventually([&] { return m_input.Calls().size() >= 4; }));
    thread.Stop();
    // Whatever pass it was in, no button is left down.
    int balance = 0;
    for (const InputCall& call : m_input.Calls())
        balance += call == InputCall::Press(MouseButton::Left) ? 1 : -1;
    EXPECT_EQ(balance, 0);
}

TEST_F(ActionThreadTest, IdleThreadStopsAtOnce)
{
    ActionThread thread(parts);
    Start(thread);
    thread.Stop();
    EXPECT_EQ(Passes(), 0u);
}

TEST_F(ActionThreadTest, UnplugStopsAMacroInTheMiddleOfItsDelayAndReleasesItsKey)
{
    WakeableClock clock;
    m_ports.clock = &clock;
    profile.macroMode = 1;  // hold mode: it would repeat until the button is released
    SetMacro(0, {{'K', 1, 60000}, {'K', 2, 10}});
    profile.buttonFunctions[1] = 41;
    ActionThread thread(parts);
    Start(thread);
    ASSERT_EQ(HandleInputReport(listenerParts, kPressButton1, sizeof kPressButton1), ListenerAction::RaiseEvent);
    ASSERT_TRUE(Eventually([&] { return !m_input.Calls().empty(); }));

    StopRunningMacro(handover, m_ports.clock);
    const bool passEnded = Eventually([&] { return !handover.buttonEvent.load(); });
    thread.Stop();
    EXPECT_TRUE(passEnded) << "the macro went on sleeping";
    const auto calls = m_input.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], InputCall::Press(InputKey::K));
    EXPECT_EQ(calls[1], InputCall::Release(InputKey::K));
}

// The mouse can go between the key being sent and the delay beginning: the
// cut must not wait for the wake-up it came too early for.
TEST_F(ActionThreadTest, UnplugJustBeforeTheDelayBeginsStillCutsIt)
{
    WakeableClock clock;
    clock.beforeSleep = [&] { StopRunningMacro(handover, m_ports.clock); };
    m_ports.clock = &clock;
    profile.macroMode = 1;
    SetMacro(0, {{'K', 1, 60000}, {'K', 2, 10}});
    profile.buttonFunctions[1] = 41;
    ActionThread thread(parts);
    Start(thread);
    ASSERT_EQ(HandleInputReport(listenerParts, kPressButton1, sizeof kPressButton1), ListenerAction::RaiseEvent);
    const bool passEnded = Eventually([&] { return !m_input.Calls().empty() && !handover.buttonEvent.load(); });
    thread.Stop();
    EXPECT_TRUE(passEnded) << "the macro slept through the cut";
    const auto calls = m_input.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], InputCall::Release(InputKey::K));
}
