#include "engine_fixture.h"

using MacroPlayerTest = EngineTest;

TEST_F(MacroPlayerTest, PassCountFollowsRepeatSettingAndHoldMode)
{
    struct Case {
        int mode2;
        uint8_t repeatMode;
        uint16_t repeatCount;
        size_t passes;
    };
    const Case cases[] = {
        {0, 0, 5, 1},                // repeat count unused while the repeat mode is 0
        {0, 1, 3, 3}, {0, 1, 0, 0},  // returns at once, not even a wait
        {0, 2, 2, 2},                // any nonzero repeat mode repeats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "mode2 " << c.mode2 << " repeat " << int(c.repeatMode) << "/" << c.repeatCount);
        TearDown();
        SetUp();
        profile.macroMode = c.mode2;
        SetMacro(0, {{'A', 1, 10}, {'A', 2, 40}}, c.repeatMode, c.repeatCount);
        const int sleepsBefore = m_clock.SleepCount();
        const size_t callsBefore = m_input.Calls().size();
        PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
        EXPECT_EQ(m_input.Calls().size() - callsBefore, 2 * c.passes);
        // Every event's delay is waited, the last one after each pass too.
        EXPECT_EQ(ElapsedMs(), static_cast<int64_t>(50 * c.passes));
        EXPECT_EQ(m_clock.SleepCount() - sleepsBefore, static_cast<int>(2 * c.passes));
    }
}

TEST_F(MacroPlayerTest, HoldModeRepeatsUntilTheReleaseRaisesTheStop)
{
    profile.macroMode = 1;
    SetMacro(0, {{'Q', 1, 5}, {'Q', 2, 5}});  // repeat mode 0 is ignored in hold mode
    m_clock.onSleep = [this](int index) {
        if (index == 13)  // the release arrives during the 7th pass's second delay
            handover.stopMacro = true;
    };
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    EXPECT_EQ(m_input.Calls().size(), 14u);
    EXPECT_EQ(m_clock.SleepCount(), 14);
}

TEST_F(MacroPlayerTest, PlayingFlagHoldsFromStartToEndHoweverItEnds)
{
    SetMacro(0, {{'A', 1, 10}, {'A', 2, 10}});
    std::vector<bool> seen;
    for (const bool cut : {false, true}) {
        m_clock.onSleep = [&](int) {
            seen.push_back(handover.macroPlaying.load());
            if (cut)
                handover.stopMacro = true;  // ended by a stop in the middle
        };
        PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
        EXPECT_FALSE(handover.macroPlaying.load()) << "cut " << cut;
        handover.stopMacro = false;
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
}

TEST_F(MacroPlayerTest, EmptyMacroMakesEmptyPassesAndEnds)
{
    SetMacro(0, {});
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    EXPECT_TRUE(m_input.Calls().empty());
    EXPECT_EQ(m_clock.SleepCount(), 0);

    // Hold mode: all 100000 passes are empty, and the call still ends.
    profile.macroMode = 1;
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    EXPECT_TRUE(m_input.Calls().empty());

    // A stop request is tested after each empty pass.
    handover.stopMacro = true;
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    EXPECT_TRUE(m_input.Calls().empty());
}

TEST_F(MacroPlayerTest, EventsBecomeKeyAndButtonCalls)
{
    SetMacro(0,
        {
            {0x5B, 1, 0},                                            // left Windows key
            {0x2C, 2, 0},                                            // Print Screen release
            {0x13, 1, 0},                                            // Pause
            {0x41, 1, 0},                                            // 'A'
            {0xA1, 2, 0},                                            // right Shift
            {0x24, 1, 0},                                            // Home: the key above the arrows
            {0x0D, 1, 0},                                            // Enter: the main one
            {0x11, 1, 0},                                            // Ctrl: the left one
            {0x6F, 2, 0},                                            // number pad divide
            {0x07, 1, 0}, {0xE0, 2, 0},                              // no key: nothing is sent
            {0xF0, 1, 0}, {0xF1, 2, 0}, {0xF2, 1, 0}, {0xF5, 1, 0},  // every code above 0xF2 is the middle button
            {0x41, 7, 0},                                            // no such action: nothing is sent
        });
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    const std::vector<InputCall> expected = {
        Press(InputKey::LeftWindows),
        Release(InputKey::PrintScreen),
        Press(InputKey::Pause),
        Press(InputKey::A),
        Release(InputKey::RightShift),
        Press(InputKey::Home),
        Press(InputKey::Enter),
        Press(InputKey::LeftControl),
        Release(InputKey::KeypadDivide),
        Press(MouseButton::Left),
        Release(MouseButton::Right),
        Press(MouseButton::Middle),
        Press(MouseButton::Middle),
    };
    // The macro finished on its own, so what it left pressed stays pressed.
    EXPECT_EQ(m_input.Calls(), expected);
}

TEST_F(MacroPlayerTest, UnknownActionIsAPureWait)
{
    SetMacro(0, {{0x41, 3, 100}});
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    EXPECT_TRUE(m_input.Calls().empty());
    EXPECT_EQ(ElapsedMs(), 100);
}

// An input sink whose calls take time, as real ones do.
class SlowInputSink : public RecordingInputSink {
public:
    explicit SlowInputSink(FakeClock& clock) : m_clock(clock) { }
    void SendKey(InputKey key, InputAction action) override
    {
        m_clock.Advance(std::chrono::milliseconds(3));
        RecordingInputSink::SendKey(key, action);
    }

private:
    FakeClock& m_clock;
};

TEST_F(MacroPlayerTest, DelaysAreKeptAgainstDeadlinesSoInputTimeDoesNotAddUp)
{
    SlowInputSink slow(m_clock);
    m_ports.input = &slow;
    SetMacro(0, {{'A', 1, 5}, {'A', 2, 5}}, 1, 100);
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    EXPECT_EQ(slow.Calls().size(), 200u);
    EXPECT_EQ(ElapsedMs(), 1000);  // the stored delays' sum, not 1000 + 200 * 3
}

TEST_F(MacroPlayerTest, StopReleasesWhatThisPlaybackHolds)
{
    SetMacro(0,
        {
            {0xA0, 1, 10},  // left Shift down
            {'A', 1, 10},
            {0xF0, 1, 10},  // left button down; the stop comes in its delay
            {'A', 2, 10},
            {0xA0, 2, 10},
        });
    m_clock.onSleep = [this](int index) {
        if (index == 2)
            handover.stopMacro = true;
    };
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    // Events 3 and 4 are not played; instead everything still held is
    // released, last pressed first.
    const std::vector<InputCall> expected = {
        Press(InputKey::LeftShift),
        Press(InputKey::A),
        Press(MouseButton::Left),
        Release(MouseButton::Left),
        Release(InputKey::A),
        Release(InputKey::LeftShift),
    };
    EXPECT_EQ(m_input.Calls(), expected);
    EXPECT_EQ(ElapsedMs(), 30);  // the delay in progress runs to its end
}

TEST_F(MacroPlayerTest, StopReleasesOnlyKeysStillHeld)
{
    // Keys pressed and released in an earlier pass, and a key pressed twice,
    // are released at most once; a code that stands for no key is never sent.
    SetMacro(0, {{0x5B, 1, 1}, {'B', 1, 1}, {'B', 2, 1}, {0x25, 1, 1}, {0x25, 1, 1}, {0x07, 1, 1}}, 1, 3);
    m_clock.onSleep = [this](int index) {
        if (index == 7)  // second pass, after event 1
            handover.stopMacro = true;
    };
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    const std::vector<InputCall> calls = m_input.Calls();
    ASSERT_EQ(calls.size(), 10u);
    const std::vector<InputCall> releases(calls.begin() + 7, calls.end());
    EXPECT_EQ(releases,
        (std::vector<InputCall>{
            Release(InputKey::B),
            Release(InputKey::Left),
            Release(InputKey::LeftWindows),
        }));
}

TEST_F(MacroPlayerTest, StopAfterTheLastEventKeepsTheFinishedMacrosKeys)
{
    SetMacro(0, {{0xA2, 1, 10}, {'C', 1, 10}});
    m_clock.onSleep = [this](int index) {
        if (index == 1)
            handover.stopMacro = true;
    };
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    EXPECT_EQ(m_input.Calls(), (std::vector<InputCall>{Press(InputKey::LeftControl), Press(InputKey::C)}));
}

TEST_F(MacroPlayerTest, ShutdownCutsTheDelayShortAndReleasesHeldInput)
{
    SetMacro(0, {{0xF1, 1, 60000}, {0xF1, 2, 0}});
    m_clock.Interrupt();
    PlayMacro(m_ports, handover, m_macros, 0, profile.macroMode);
    EXPECT_EQ(m_input.Calls(), (std::vector<InputCall>{Press(MouseButton::Right), Release(MouseButton::Right)}));
}
