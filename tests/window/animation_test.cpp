#include "core/window/animation.h"

#include "core/device/apply.h"
#include "core/device/driver_state.h"
#include "core/profile/profile.h"
#include "support/fake_phase_scheduler.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using std::chrono::milliseconds;

// The animations on the tests' phase scheduler, stepped phase by phase on
// the fake clock as the window thread's timers step them in the program.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { m_animations.SetScheduler(&scheduler); }
    void TearDown() override { m_animations.Stop(); }

    struct Frame {
        int ms;
        bool dark;
        int level;
        bool operator==(const Frame&) const = default;
    };
    // What the swatch shows after each phase of the LED preview, and the
    // delay until the next; extra(n) runs after phase n. The page is left
    // after `phases` phases.
    std::vector<Frame> RunLed(int phases, const std::function<void(int)>& extra = {})
    {
        std::vector<Frame> frames;
        m_animations.page = kPageColour;
        m_animations.StartLedPreview(applied);
        EXPECT_TRUE(m_animations.ledRunning.load()) << "set before the run starts";
        for (int n = 1;; ++n) {
            const std::optional<int> ms = scheduler.Step();
            if (!ms || *ms < 0)
                break;
            frames.push_back({*ms, m_animations.ledPreviewDark.load(), m_animations.ledPreviewLevel.load()});
            if (extra)
                extra(n);
            if (n >= phases)
                m_animations.page = kPageMain;
        }
        EXPECT_FALSE(m_animations.ledRunning.load());
        return frames;
    }
    // The blink's state after each phase until its run ends; between(n)
    // runs after phase n.
    std::vector<int> RunBlink(const std::function<void(int)>& between = {})
    {
        std::vector<int> phases;
        m_animations.StartBlink(handover);
        for (int n = 1;; ++n) {
            const std::optional<int> ms = scheduler.Step();
            if (!ms || *ms < 0)
                break;
            EXPECT_EQ(*ms, kBlinkPhaseMs);
            phases.push_back(m_animations.blink.on.load());
            if (between)
                between(n);
        }
        return phases;
    }

    FakeClock clock;
    FakePhaseScheduler scheduler{clock};
    FakeUi ui;
    // What the mouse shows, as applied and as DPI buttons move the level.
    AppliedProfileStore applied;
    DriverHandover handover;
    void SetLighting(int lighting)
    {
        applied.Update([lighting](AppliedProfile& copy) { copy.lighting = static_cast<uint8_t>(lighting); });
    }
    void SetLevel(int level)
    {
        applied.Update([level](AppliedProfile& copy) { copy.dpiLevel = level; });
    }
    Profile profile;
    // Last, so that it stops its runs before what they read goes.
    Animations m_animations{&ui};
};

TEST_F(AnimationTest, BlinkTogglesEvery500msAndChecksEverySixPhases)
{
    m_animations.page = kPageMain;
    handover.driverRunning = false;
    m_animations.blink.on = true;
    const std::vector<int> phases = RunBlink([&](int n) {
        if (n == 8)
            handover.driverRunning = true;  // the run click arrives during the second round
    });
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(ui.Invalidations(), 12);
    EXPECT_TRUE(m_animations.blink.on.load()) << "the indicator is left on";
    EXPECT_FALSE(m_animations.blinkRunning.load());
}

TEST_F(AnimationTest, BlinkPhasesFollowTheClock)
{
    m_animations.page = kPageMain;
    handover.driverRunning = false;
    m_animations.blink.on = true;
    m_animations.StartBlink(handover);
    scheduler.RunFor(milliseconds(1499));  // phases at 0, 500 and 1000 ms
    EXPECT_EQ(ui.Invalidations(), 3);
    EXPECT_FALSE(m_animations.blink.on.load());
    scheduler.RunFor(milliseconds(1));
    EXPECT_EQ(ui.Invalidations(), 4);
    EXPECT_TRUE(m_animations.blinkRunning.load());
}

TEST_F(AnimationTest, BlinkEndsAtOnceWhenNotNeeded)
{
    struct Case {
        int page;
        int driverRunning;
    } cases[] = {{kPageMain, 1}, {kPageAdvanced, 0}, {kPageColour, 0}};
    for (const Case& c : cases) {
        m_animations.page = c.page;
        handover.driverRunning = c.driverRunning != 0;
        m_animations.blink.on = false;
        EXPECT_TRUE(RunBlink().empty()) << "page " << c.page;
        EXPECT_TRUE(m_animations.blink.on.load());
        EXPECT_FALSE(m_animations.blinkRunning.load());
        EXPECT_EQ(ui.Invalidations(), 0);
    }
}

TEST_F(AnimationTest, BlinkStopsWithinARoundWhenThePageIsLeft)
{
    m_animations.page = kPageMain;
    handover.driverRunning = false;
    const std::vector<int> phases = RunBlink([&](int n) {
        if (n == 2)
            m_animations.page = kPageColour;
    });
    EXPECT_EQ(phases.size(), 6u);
}

TEST_F(AnimationTest, LedStatus1CyclesAllFourLevelsFromTheCurrentOne)
{
    SetLighting(1);
    SetLevel(2);
    m_animations.ledPreviewDark = false;  // lit: the first tick darkens and moves on
    std::vector<Frame> expected
        = {{800, true, 3}, {800, false, 3}, {800, true, 0}, {800, false, 0}, {800, true, 1}, {800, false, 1}};
    EXPECT_EQ(RunLed(6), expected);
}

TEST_F(AnimationTest, LedStartingDarkLightsTheCurrentLevelFirst)
{
    SetLighting(0);
    SetLevel(2);
    m_animations.ledPreviewDark = true;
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
        SetLighting(c.status);
        SetLevel(1);
        const auto frames = RunLed(3, [this](int n) {
            if (n == 2)
                SetLevel(3);
        });
        std::vector<Frame> expected = {{1200, c.dark, 1}, {1200, c.dark, 1}, {1200, c.dark, 3}};
        EXPECT_EQ(frames, expected) << "status " << c.status;
    }
}

TEST_F(AnimationTest, LedPreviewFollowsTheAppliedStatusNotTheEditedOne)
{
    SetLighting(3);
    profile.lighting = 0;  // chosen on the colour page, not yet written into the mouse
    const auto frames = RunLed(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].dark && frames[1].dark);
}

TEST_F(AnimationTest, StartRuleAndShutdown)
{
    m_animations.page = kPageMain;
    handover.driverRunning = false;

    // A run already counted as running is not started again.
    m_animations.blinkRunning = true;
    m_animations.StartBlink(handover);
    EXPECT_EQ(scheduler.Runs(), 0u);
    m_animations.blinkRunning = false;

    m_animations.StartBlink(handover);
    m_animations.StartBlink(handover);
    EXPECT_EQ(scheduler.Runs(), 1u);
    EXPECT_TRUE(m_animations.blinkRunning.load()) << "set before the run starts";
    m_animations.StartLedPreview(applied);
    EXPECT_TRUE(m_animations.ledRunning.load());
    scheduler.Step();
    m_animations.blink.on = false;

    // Shutdown stops the runs and leaves the flags as their ends would.
    m_animations.Stop();
    EXPECT_TRUE(scheduler.Stopped());
    EXPECT_FALSE(m_animations.blinkRunning.load());
    EXPECT_FALSE(m_animations.ledRunning.load());
    EXPECT_TRUE(m_animations.blink.on.load());

    m_animations.StartBlink(handover);  // refused after shutdown
    EXPECT_FALSE(m_animations.blinkRunning.load());
}

TEST_F(AnimationTest, WithoutASchedulerNothingStarts)
{
    Animations animations(&ui);
    animations.page = kPageMain;
    animations.StartBlink(handover);
    animations.StartLedPreview(applied);
    EXPECT_FALSE(animations.blinkRunning.load());
    EXPECT_FALSE(animations.ledRunning.load());
    EXPECT_EQ(scheduler.Runs(), 0u);
}

TEST_F(AnimationTest, ARunThatEndedCanBeStartedAgain)
{
    m_animations.page = kPageAdvanced;  // not the main page: the blink ends at its first phase
    for (int i = 0; i < 3; ++i) {
        m_animations.StartBlink(handover);
        ASSERT_EQ(scheduler.Runs(), 1u) << "start " << i;
        EXPECT_EQ(scheduler.Step(), -1);
        EXPECT_FALSE(m_animations.blinkRunning.load());
    }
}

}  // namespace
