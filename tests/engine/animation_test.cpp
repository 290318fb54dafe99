/*
 * Checks the two animations, the blinking run indicator and the LED preview, by the delays they
 * ask for and the state they show during each one. Most tests call RunBlink or RunLedPreview
 * directly on the test's thread with a clock that never blocks; its onSleep hook records the
 * shared state and changes it, as another thread would. The loops end when the page, the driver
 * flag or an interrupted sleep tells them to. Real threads are used for the start and shutdown
 * rules, and a hand-stepped scheduler shows that the same phases run without threads.
 */
#include "core/engine/animation.h"

#include "core/device/apply.h"
#include "core/device/driver_state.h"
#include "core/profile/profile.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

using std::chrono::milliseconds;

// A clock that never blocks and lets the test look at (and change) the shared
// state at every sleep, as if that much time had passed.
class ScriptedClock : public FakeClock {
public:
    // The base clock runs first, so inside the hook Sleeps().back() is already the current sleep.
    // An interrupted sleep is neither counted nor shown to the hook.
    bool SleepUntil(TimePoint deadline) override
    {
        const bool ok = FakeClock::SleepUntil(deadline);
        if (ok && onSleep)
            onSleep(++m_count);
        return ok;
    }
    // Receives the number of the sleep, starting at 1 and running on for the life of the clock.
    std::function<void(int)> onSleep;

private:
    int m_count = 0;
};

// A clock whose sleeps really block until their deadline or Interrupt().
class BlockingClock : public Clock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    // Returns true when the deadline was reached and false once interrupted. The flag is never
    // cleared, so every later sleep returns false at once.
    bool SleepUntil(TimePoint deadline) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_until(lock, deadline, [&] { return m_interrupted; });
        return !m_interrupted;
    }
    void Interrupt() override
    {
        // The flag changes under the mutex, so a sleeper cannot miss the notification between
        // testing the flag and starting to wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = true;
        m_cv.notify_all();
    }
    int64_t MillisecondsOfDay() override { return 0; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_interrupted = false;
};

class AnimationTest : public ::testing::Test {
protected:
    // Threads are joined here, before the clock, window and applied store they use are destroyed.
    void TearDown() override { m_animations.StopThreads(); }

    // One sleep of the LED loop: the length asked for in ms, and the dark flag and level shown
    // meanwhile.
    struct Frame {
        int ms;
        bool dark;
        int level;
        bool operator==(const Frame&) const = default;
    };
    // What the swatch shows during each sleep of the LED thread.
    std::vector<Frame> RunLed(int sleeps, const std::function<void(int)>& extra = {})
    {
        return RunLed(m_animations, sleeps, extra);
    }
    // Runs the LED loop on the calling thread for the given number of sleeps. Each frame is taken
    // before extra runs, so a change made by extra in sleep 1 can first show in frame 2.
    std::vector<Frame> RunLed(Animations& animations, int sleeps, const std::function<void(int)>& extra = {})
    {
        std::vector<Frame> frames;
        // Counted here and not taken from the hook's argument, because the clock's own count goes
        // on when a test calls RunLed several times.
        int n = 0;
        clock.onSleep = [&](int) {
            ++n;
            frames.push_back({int(clock.Sleeps().back().count()), animations.ledPreviewDark.load(),
                animations.ledPreviewLevel.load()});
            if (extra)
                extra(n);
            // Leaving the page during the last sleep makes the loop end when it wakes, so no
            // further frame is added.
            if (n >= sleeps)
                animations.page = 0;
        };
        animations.page = 2;
        // Set by hand, as no start function is involved; the loop itself must clear it on its way
        // out.
        animations.ledThreadRunning = true;
        animations.RunLedPreview(applied);
        EXPECT_FALSE(animations.ledThreadRunning.load());
        return frames;
    }

    ScriptedClock clock;
    FakeUi ui;
    // What the mouse shows, as applied and as DPI buttons move the level.
    AppliedProfileStore applied;
    DriverHandover handover;
    // Changes only the applied copy, which is what the preview reads; the edited profile stays as
    // it was.
    void SetLighting(int lighting)
    {
        applied.Update([lighting](AppliedProfile& copy) { copy.lighting = static_cast<uint8_t>(lighting); });
    }
    void SetLevel(int level)
    {
        applied.Update([level](AppliedProfile& copy) { copy.dpiLevel = level; });
    }
    Profile profile;
    // Last, so that its threads end before what they read goes.
    Animations m_animations{&ui, &clock};
};

TEST_F(AnimationTest, BlinkTogglesEvery500msAndChecksEverySixPhases)
{
    m_animations.page = 0;
    handover.driverRunning = false;
    m_animations.blink.on = true;
    std::vector<int> phases;
    clock.onSleep = [&](int n) {
        phases.push_back(m_animations.blink.on.load());
        // The driver flag is looked at only between rounds of six phases. Set in sleep 8, it lets
        // the second round finish, which gives 12 sleeps.
        if (n == 8)
            handover.driverRunning = true;  // the run click arrives during the second round
    };
    m_animations.blinkThreadRunning = true;
    m_animations.RunBlink(handover);

    // The indicator starts on and is toggled before each sleep, so the first phase seen is 0.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(clock.Sleeps(), std::vector<milliseconds>(12, milliseconds(500)));
    EXPECT_EQ(ui.Invalidations(), 12);
    EXPECT_TRUE(m_animations.blink.on.load()) << "the indicator is left on";
    EXPECT_FALSE(m_animations.blinkThreadRunning.load());
}

TEST_F(AnimationTest, BlinkEndsAtOnceWhenNotNeeded)
{
    // Either the driver already runs on page 0, or it does not run but another page is open; each
    // alone is enough to end the blinking.
    struct Case {
        int page;
        int driverRunning;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}};
    for (const Case& c : cases) {
        m_animations.page = c.page;
        handover.driverRunning = c.driverRunning != 0;
        // Starts off, so finding it on afterwards shows that the ending run switched it on.
        m_animations.blink.on = false;
        m_animations.blinkThreadRunning = true;
        m_animations.RunBlink(handover);
        EXPECT_TRUE(clock.Sleeps().empty());
        EXPECT_TRUE(m_animations.blink.on.load());
        EXPECT_FALSE(m_animations.blinkThreadRunning.load());
    }
}

TEST_F(AnimationTest, BlinkStopsWithinARoundWhenThePageIsLeft)
{
    m_animations.page = 0;
    handover.driverRunning = false;
    clock.onSleep = [&](int n) {
        if (n == 2)
            m_animations.page = 2;
    };
    m_animations.RunBlink(handover);
    // The page is left in sleep 2, but the round of six is completed before the loop looks at it.
    EXPECT_EQ(clock.Sleeps().size(), 6u);
}

TEST_F(AnimationTest, LedStatus1CyclesAllFourLevelsFromTheCurrentOne)
{
    SetLighting(1);
    SetLevel(2);
    m_animations.ledPreviewDark = false;  // lit: the first tick darkens and moves on
    // Each level takes two ticks, dark and then lit, and the level moves on as the swatch goes
    // dark: from lit 2 to dark 3, lit 3, then around to dark 0.
    std::vector<Frame> expected
        = {{800, true, 3}, {800, false, 3}, {800, true, 0}, {800, false, 0}, {800, true, 1}, {800, false, 1}};
    EXPECT_EQ(RunLed(6), expected);
}

TEST_F(AnimationTest, LedStartingDarkLightsTheCurrentLevelFirst)
{
    SetLighting(0);
    SetLevel(2);
    m_animations.ledPreviewDark = true;
    // Going from dark to lit keeps the level, so 2 is shown before the cycle moves on to 3. Status
    // 0 ticks every 1200 ms, against 800 ms for status 1.
    std::vector<Frame> expected = {{1200, false, 2}, {1200, true, 3}, {1200, false, 3}};
    EXPECT_EQ(RunLed(3), expected);
}

TEST_F(AnimationTest, LedLevelChangeIsHeldLitThenTheCycleGoesOn)
{
    SetLighting(1);
    SetLevel(0);
    const auto frames = RunLed(5, [this](int n) {
        if (n == 1)
            SetLevel(3);  // a mouse button changed the level
    });
    // The change made in sleep 1 replaces the cycle's level 1 with a lit 3 for 2000 ms. One more
    // lit tick of 800 ms follows before the cycle goes on, dark, to level 0.
    std::vector<Frame> expected = {{800, true, 1}, {2000, false, 3}, {800, false, 3}, {800, true, 0}, {800, false, 0}};
    EXPECT_EQ(frames, expected);
}

TEST_F(AnimationTest, LedSteadyStatuses)
{
    struct Case {
        int status;
        bool dark;
    } cases[] = {{2, false}, {3, true}};
    for (const Case& c : cases) {
        // A new object per status keeps the level and dark flag of the previous case out of this
        // one.
        Animations animations(&ui, &clock);
        SetLighting(c.status);
        SetLevel(1);
        const auto frames = RunLed(animations, 3, [this](int n) {
            if (n == 2)
                SetLevel(3);
        });
        // The level set in sleep 2 shows in the third frame with the usual 1200 ms, as a steady
        // status has no longer hold and no dark change.
        std::vector<Frame> expected = {{1200, c.dark, 1}, {1200, c.dark, 1}, {1200, c.dark, 3}};
        EXPECT_EQ(frames, expected) << "status " << c.status;
    }
}

TEST_F(AnimationTest, LedPreviewFollowsTheAppliedStatusNotTheEditedOne)
{
    SetLighting(3);
    profile.lighting = 0;  // chosen on the colour page, not yet written into the mouse
    const auto frames = RunLed(2);
    // Two frames are enough: under the edited status 0 the swatch would alternate and one of them
    // would be lit.
    EXPECT_TRUE(frames[0].dark && frames[1].dark);
}

TEST_F(AnimationTest, InterruptedSleepEndsTheThreads)
{
    // Page, driver flag and lighting are set below so that both loops would otherwise go on; only
    // the failed sleep can end them.
    clock.Interrupt();
    m_animations.page = 0;
    handover.driverRunning = false;
    m_animations.RunBlink(handover);
    EXPECT_FALSE(m_animations.blinkThreadRunning.load());
    m_animations.page = 2;
    SetLighting(1);
    m_animations.ledThreadRunning = true;
    m_animations.RunLedPreview(applied);
    EXPECT_FALSE(m_animations.ledThreadRunning.load());
}

TEST_F(AnimationTest, StartRuleAndShutdownJoin)
{
    // The threads started here are real, so they need a clock that truly blocks. It is declared
    // before the animations so that it outlives them.
    BlockingClock blocking;
    Animations animations(&ui, &blocking);
    animations.page = 0;
    handover.driverRunning = false;

    // A thread already counted as running is not started again.
    animations.blinkThreadRunning = true;
    animations.StartBlinkThread(handover);
    // A blink run repaints the window at each phase, so a count of zero is the sign that no second
    // thread began.
    EXPECT_EQ(ui.Invalidations(), 0);
    animations.blinkThreadRunning = false;

    animations.StartBlinkThread(handover);
    EXPECT_TRUE(animations.blinkThreadRunning.load()) << "set before the thread runs";
    animations.page = 2;
    animations.StartLedPreviewThread(applied);
    EXPECT_TRUE(animations.ledThreadRunning.load());

    // Interrupting first wakes both sleepers, so the joins in StopThreads need not wait for a
    // deadline.
    blocking.Interrupt();
    animations.StopThreads();
    EXPECT_FALSE(animations.blinkThreadRunning.load());
    EXPECT_FALSE(animations.ledThreadRunning.load());

    animations.StartBlinkThread(handover);  // refused after shutdown
    EXPECT_FALSE(animations.blinkThreadRunning.load());
}

// A scheduler that runs nothing by itself: the test steps the runs.
class StepScheduler : public PhaseScheduler {
public:
    // Keeps both callbacks without calling them. The phase callback returns the next delay in ms,
    // or a negative number when the run is over.
    void Start(std::function<int()> phase, std::function<void()> done) override
    {
        runs.push_back({std::move(phase), std::move(done)});
    }
    // The runs are dropped without calling their done callbacks, so after a shutdown the running
    // flags have to be reset by the animations themselves.
    void Stop() override
    {
        stopped = true;
        runs.clear();
    }
    // Steps run i until it ends; the delays it asked for.
    std::vector<int> Finish(size_t i, const std::function<void(int)>& between = nullptr)
    {
        std::vector<int> delays;
        // The callback between two phases stands for what happens during the delay just asked for:
        // its argument is 1 during the first delay.
        for (int ms = runs[i].first(); ms >= 0; ms = runs[i].first()) {
            delays.push_back(ms);
            if (between)
                between(static_cast<int>(delays.size()));
        }
        // Called once, after the negative result. The finished run stays in the list, so the next
        // one started gets the following index.
        runs[i].second();
        return delays;
    }
    std::vector<std::pair<std::function<int()>, std::function<void()>>> runs;
    bool stopped = false;
};

// On a scheduler the animations keep their phases, start rule and shutdown,
// and start no thread of their own.
TEST_F(AnimationTest, OnASchedulerTheAnimationsRunTheSamePhases)
{
    StepScheduler scheduler;
    m_animations.SetScheduler(&scheduler);
    // The fixture's animations outlive the local scheduler. This guard is destroyed first and
    // takes the pointer away, also when an ASSERT leaves the test early.
    struct Unset {
        Animations& animations;
        ~Unset() { animations.SetScheduler(nullptr); }
    } unset{m_animations};
    m_animations.page = 0;
    handover.driverRunning = false;
    m_animations.blink.on = true;

    m_animations.StartBlinkThread(handover);
    m_animations.StartBlinkThread(handover);  // already running: not started again
    // Must hold before Finish(0) indexes the list; it also shows that the second start added
    // nothing.
    ASSERT_EQ(scheduler.runs.size(), 1u);
    EXPECT_TRUE(m_animations.blinkThreadRunning.load());
    std::vector<int> phases;
    const std::vector<int> delays = scheduler.Finish(0, [&](int n) {
        phases.push_back(m_animations.blink.on.load());
        if (n == 8)
            handover.driverRunning = true;
    });
    EXPECT_EQ(delays, std::vector<int>(12, kBlinkPhaseMs));
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(ui.Invalidations(), 12);
    EXPECT_TRUE(m_animations.blink.on.load());
    EXPECT_FALSE(m_animations.blinkThreadRunning.load());

    // The LED preview: status 1 ticks, a level change is held, the page left ends it.
    SetLighting(1);
    m_animations.page = 2;
    m_animations.StartLedPreviewThread(applied);
    ASSERT_EQ(scheduler.runs.size(), 2u);
    // The level set during delay 2 makes the third delay the hold, then one normal tick follows.
    // Leaving the page during delay 4 ends the run.
    const std::vector<int> led = scheduler.Finish(1, [&](int n) {
        if (n == 2)
            SetLevel(2);
        if (n == 4)
            m_animations.page = 0;
    });
    EXPECT_EQ(led, (std::vector<int>{kLedTickStatus1Ms, kLedTickStatus1Ms, kLedLevelHoldMs, kLedTickStatus1Ms}));
    EXPECT_FALSE(m_animations.ledThreadRunning.load());

    // Shutdown stops the scheduler's runs and leaves the flags as an end would.
    m_animations.page = 0;
    handover.driverRunning = false;
    // This run is started but never stepped, so its flag can only be cleared by StopThreads.
    m_animations.StartBlinkThread(handover);
    m_animations.StopThreads();
    EXPECT_TRUE(scheduler.stopped);
    EXPECT_FALSE(m_animations.blinkThreadRunning.load());
    EXPECT_TRUE(m_animations.blink.on.load());
    m_animations.StartBlinkThread(handover);
    EXPECT_TRUE(scheduler.runs.empty()) << "refused after shutdown";
}

TEST_F(AnimationTest, ThreadThatEndsAtOnceCanBeStartedAgain)
{
    for (int i = 0; i < 3; ++i) {
        // StopThreads makes an object refuse later starts, so each round uses its own. The thread
        // may already have ended when it is joined, and that must work too.
        Animations animations(&ui, &clock);
        animations.page = 1;  // not the main page: the thread ends at once
        animations.StartBlinkThread(handover);
        animations.StopThreads();
        EXPECT_FALSE(animations.blinkThreadRunning.load());
    }
}

}  // namespace
