/*
 * Drives the macro recorder with fake key messages and a hand-set clock, then checks the recorded
 * events, gaps, counters and raw bytes. Start and Stop toggle recording on macro 1, and Key moves
 * the clock before passing one message to the filter. The filter writes to the macro table and
 * calls back through m_addLine, which updates the press and release counts in edit. The press
 * limit is judged by those counts, so the callback is part of the behaviour under test. A
 * recording has to be stopped before its event count can be read from the macro.
 */
#include "core/macros/recorder.h"

#include "core/macros/macro_edit.h"
#include "core/ports.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

class Recorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Takes index 0, so the macro being recorded is index 1 and a mix-up with a default index
        // of 0 would show.
        macros.Add(u"first");
        macros.Add(u"rec");
        // The shell's AddEventLine: counts the lines the way the event list does.
        m_addLine = [this](int m, int j) {
            m_lines.push_back(j);
            // The action is read back from the table rather than passed in, so the event must
            // already be stored when the callback runs.
            uint8_t a = macros.Record(m).aEvent[j].byAction;
            if (a == MACRO_ACTION_PRESS)
                ++edit.keyDownCount;
            if (a == MACRO_ACTION_RELEASE)
                ++edit.keyUpCount;
        };
    }

    void Start(int macro = 1)
    {
        // A failed ASSERT here leaves only this helper, not the calling test, so later checks
        // still run and may fail as a consequence.
        ASSERT_EQ(ToggleRecording(recorder, macros, edit, 2, macro, macros.Name(macro)), RecordingChange::Started);
    }
    void Stop() { ASSERT_EQ(ToggleRecording(recorder, macros, edit, 2, 1, u"rec"), RecordingChange::Stopped); }
    KeyVerdict Key(uint32_t msg, uint8_t vk, int afterMs = 0)
    {
        // The clock moves first, so afterMs is the gap before this key; the default 0 puts it at
        // the same instant as the previous one.
        m_clock.millisecondsOfDay += afterMs;
        return FilterMainWindowMessage(recorder, &m_clock, macros, edit, msg, vk, m_addLine);
    }
    const MacroRecord& Rec() const { return macros.Record(1); }

    MacroTable macros;
    MacroRecorder recorder;
    MacroEditState edit;
    FakeClock m_clock;
    AddEventLineFn m_addLine;
    std::vector<int> m_lines;
};

// The old macro gets nine events and repeat mode 1 so that blanking is visible. Starting clears
// both and the press counter, yet keeps the name and leaves a repeat count of 1.
TEST_F(Recorder, StartBlanksTheMacroAndStopSetsTheCount)
{
    MacroRecord old = macros.Copy(1);
    old.byEventCount = 9;
    old.byRepeatMode = 1;
    macros.Store(1, old);
    edit.keyDownCount = 5;
    // Nothing is recording yet, and this call must not start anything; Start below would otherwise
    // get a stop instead.
    EXPECT_EQ(ToggleRecording(recorder, macros, edit, 0, 0, u""), RecordingChange::None);
    Start();
    EXPECT_TRUE(recorder.recording);
    EXPECT_EQ(macros.Current(), 1);
    EXPECT_EQ(edit.keyDownCount, 0);
    EXPECT_EQ(Rec().byEventCount, 0);
    EXPECT_EQ(Rec().byRepeatMode, 0);
    EXPECT_EQ(GetMacroRepeatCount(Rec()), 1);
    EXPECT_EQ(macros.Name(1), u"rec");
    Stop();
    EXPECT_FALSE(recorder.recording);
    EXPECT_EQ(Rec().byEventCount, 0);
}

// A gap belongs to the earlier event: awDelay[k] is the time from event k to event k + 1. The
// releases come in press order, so A and B are down together.
TEST_F(Recorder, OverlappingKeysAndTheirGaps)
{
    Start();
    Key(WM_KEYDOWN, 'A', 0);
    Key(WM_KEYDOWN, 'A', 30);  // auto-repeat: dropped
    Key(WM_KEYDOWN, 'B', 120);
    Key(WM_KEYUP, 'A', 40);
    Key(WM_KEYUP, 'B', 70000);
    Stop();
    const MacroRecord& r = Rec();
    ASSERT_EQ(r.byEventCount, 4);
    const MacroEvent want[] = {{'A', 1}, {'B', 1}, {'A', 2}, {'B', 2}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.aEvent[k].byKey, want[k].byKey) << k;
        EXPECT_EQ(r.aEvent[k].byAction, want[k].byAction) << k;
    }
    // The dropped repeat does not restart the measurement: 30 + 120 = 150 ms from the first A to
    // B.
    EXPECT_EQ(r.awDelay[0], 150);
    EXPECT_EQ(r.awDelay[1], 40);
    // 70000 ms does not fit the delay field and is held at 65535 instead of wrapping to 4464.
    EXPECT_EQ(r.awDelay[2], 65535);
    // No event follows the last one, so its delay is not measured; this recording ends with 30,
    // whereas a single-event one ends with 0.
    EXPECT_EQ(r.awDelay[3], 30);
    EXPECT_EQ(recorder.heldKeyCount, 0);
    EXPECT_EQ(m_lines, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(edit.keyDownCount, 2);
    EXPECT_EQ(edit.keyUpCount, 2);
}

TEST_F(Recorder, OneEventKeepsDelayZeroAndUnpressedReleasesAreSkipped)
{
    Start();
    // With no matching press in the held list the release adds no event, so the next key still
    // takes slot 0.
    EXPECT_EQ(Key(WM_KEYUP, 'Q'), KeyVerdict::Base);  // pressed before the start
    EXPECT_EQ(recorder.lastMessage, 0);               // nothing remembered
    Key(WM_SYSKEYDOWN, 0x12);
    Stop();
    EXPECT_EQ(Rec().byEventCount, 1);
    EXPECT_EQ(Rec().aEvent[0].byKey, 0x12);
    EXPECT_EQ(Rec().awDelay[0], 0);
}

// The clock counts milliseconds of the day and restarts at 86400000, so a smaller reading than the
// last means that midnight passed: 100 ms before it plus 50 after gives 150.
TEST_F(Recorder, GapAcrossMidnight)
{
    m_clock.millisecondsOfDay = 86400000 - 100;
    // Only sets the starting point; the returned gap is of no interest. The same clock reading
    // then gives 0.
    EventGapAt(recorder, 86400000 - 100);
    EXPECT_EQ(GetEventGapMs(recorder, &m_clock), 0);
    m_clock.millisecondsOfDay = 50;
    EXPECT_EQ(GetEventGapMs(recorder, &m_clock), 150);
    EXPECT_EQ(EventGapAt(recorder, 50 + 70000), 65535);
    recorder.lastEventMs = 86400000 - 10;
    EXPECT_EQ(EventGapAt(recorder, 5), 15);
}

TEST_F(Recorder, PressAndEventLimits)
{
    Start();
    // 108 distinct presses, each released at once: 216 events.
    for (int i = 0; i < MAX_RECORDED_PRESSES; ++i) {
        // Codes repeat after 60 presses, which is harmless because each key is released before it
        // comes round again.
        uint8_t vk = static_cast<uint8_t>(0x30 + i % 60);
        Key(WM_KEYDOWN, vk);
        Key(WM_KEYUP, vk);
    }
    EXPECT_EQ(recorder.eventCount, MAX_RECORDED_EVENTS);
    EXPECT_EQ(edit.keyDownCount, MAX_RECORDED_PRESSES);
    Key(WM_KEYUP, 'Z');  // past the event limit: only remembered
    EXPECT_EQ(recorder.eventCount, MAX_RECORDED_EVENTS);
    EXPECT_EQ(recorder.lastKey, 'Z');
    Stop();
    EXPECT_EQ(Rec().byEventCount, MAX_RECORDED_EVENTS);

    // Past the press limit releases of held keys are still recorded.
    Start();
    for (int i = 0; i < 5; ++i) {
        Key(WM_KEYDOWN, static_cast<uint8_t>('A' + i));
    }
    // Setting the counter by hand reaches the press limit with only five events stored, so the
    // event limit cannot be what refuses Z.
    edit.keyDownCount = MAX_RECORDED_PRESSES;
    EXPECT_EQ(Key(WM_KEYDOWN, 'Z'), KeyVerdict::Base);  // press limit: nothing changes
    EXPECT_EQ(recorder.lastKey, 'E');
    Key(WM_KEYUP, 'C');
    Stop();
    ASSERT_EQ(Rec().byEventCount, 6);
    EXPECT_EQ(Rec().aEvent[5].byKey, 'C');
    EXPECT_EQ(Rec().aEvent[5].byAction, MACRO_ACTION_RELEASE);
}

// The held list has nine places. The tenth press finds it full and is dropped, and so is its
// release, since a release without a press would make no sense on playback.
TEST_F(Recorder, TenthHeldKeyIsNotRecorded)
{
    Start();
    for (int i = 0; i < 10; ++i)
        Key(WM_KEYDOWN, static_cast<uint8_t>('A' + i));
    EXPECT_EQ(recorder.eventCount, 9);
    EXPECT_EQ(recorder.heldKeyCount, MAX_HELD_KEYS);
    Key(WM_KEYUP, 'J');  // its press was never recorded
    Key(WM_KEYUP, 'E');
    EXPECT_EQ(recorder.eventCount, 10);
    EXPECT_EQ(recorder.heldKeyCount, 8);
    const uint8_t held[] = {'A', 'B', 'C', 'D', 'F', 'G', 'H', 'I', 'I'};
    EXPECT_EQ(std::vector<uint8_t>(recorder.heldKeys.begin(), recorder.heldKeys.begin() + 9),
        std::vector<uint8_t>(held, held + 9));
}

// The bytes a recording leaves in the event slots and in the held-key list:
// the key byte is stored before the release is matched, so an unmatched
// release stays in the slot after the last event; removing a held key leaves
// the last byte of the list as it was.
TEST_F(Recorder, SlotAndHeldKeyBytes)
{
    struct Msg {
        uint32_t msg;
        uint8_t vk;
    };
    struct Case {
        const char* name;
        std::vector<Msg> keys;
        int events;
        // Covers one slot more than the events, so bytes left behind after the last event are
        // checked too.
        std::vector<uint8_t> slots;  // byKey, byAction of slots 0 .. n
        std::vector<uint8_t> held;   // all nine bytes
    };
    // In the last row, releasing 1 gives 2 to 9 with a second 9 at the end. Releasing 9 then
    // removes the first 9, the stale copy moves into its place, and the bytes look unchanged. The
    // second row ends with B held, and the third expects zeros, so held keys do not carry over
    // into the next recording.
    const Case cases[] = {
        {"unmatched release after the last event", {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, 'Q'}}, 2,
            {'A', 1, 'A', 2, 'Q', 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"unmatched release overwritten by the next event", {{WM_KEYUP, 'Q'}, {WM_KEYDOWN, 'B'}}, 1, {'B', 1, 0, 0},
            {'B', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"unmatched release keeps the action of the slot it lands in",
            {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'Q'}, {WM_KEYUP, 'A'}, {WM_KEYUP, 'R'}}, 2, {'A', 1, 'A', 2, 'R', 0},
            {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"removing the first of three held keys",
            {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, 'B'}, {WM_KEYDOWN, 'C'}, {WM_KEYUP, 'A'}}, 4,
            {'A', 1, 'B', 1, 'C', 1, 'A', 2, 0, 0}, {'B', 'C', 0, 0, 0, 0, 0, 0, 0}},
        {"a full list keeps its last byte",
            {{WM_KEYDOWN, '1'}, {WM_KEYDOWN, '2'}, {WM_KEYDOWN, '3'}, {WM_KEYDOWN, '4'}, {WM_KEYDOWN, '5'},
                {WM_KEYDOWN, '6'}, {WM_KEYDOWN, '7'}, {WM_KEYDOWN, '8'}, {WM_KEYDOWN, '9'}, {WM_KEYUP, '1'},
                {WM_KEYUP, '9'}},
            11, {'1', 1, '2', 1, '3', 1, '4', 1, '5', 1, '6', 1, '7', 1, '8', 1, '9', 1, '1', 2, '9', 2, 0, 0},
            {'2', '3', '4', '5', '6', '7', '8', '9', '9'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        for (const Msg& k : c.keys)
            Key(k.msg, k.vk);
        Stop();
        EXPECT_EQ(Rec().byEventCount, c.events);
        std::vector<uint8_t> slots;
        for (size_t j = 0; j < c.slots.size() / 2; ++j) {
            slots.push_back(Rec().aEvent[j].byKey);
            slots.push_back(Rec().aEvent[j].byAction);
        }
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(std::vector<uint8_t>(recorder.heldKeys.begin(), recorder.heldKeys.end()), c.held);
        // The next case starts from a different last message.
        recorder.lastMessage = 0;
        recorder.lastKey = 0;
    }
}

// The last message outlives a stop and a new start. The second K is therefore taken for
// auto-repeat and dropped, and L becomes event 0.
TEST_F(Recorder, SameKeyHeldAcrossTwoRecordings)
{
    Start();
    Key(WM_KEYDOWN, 'K');
    Stop();
    Start();
    Key(WM_KEYDOWN, 'K');  // equals the remembered last message
    Key(WM_KEYDOWN, 'L');
    Stop();
    ASSERT_EQ(Rec().byEventCount, 1);
    EXPECT_EQ(Rec().aEvent[0].byKey, 'L');
}

// The rules depend on message and key together: Escape and Enter are swallowed only as plain
// key-downs, while F10 is also swallowed as a system key-up. The WM_CHAR row carries the F10 code
// as a letter and must pass.
TEST_F(Recorder, FixedKeyRules)
{
    struct Case {
        uint32_t msg;
        uint8_t vk;
        KeyVerdict verdict;
    } cases[] = {
        {WM_KEYDOWN, 0x1B, KeyVerdict::Swallow},
        {WM_KEYDOWN, 0x0D, KeyVerdict::Swallow},
        {WM_KEYUP, 0x1B, KeyVerdict::Base},
        {WM_SYSKEYDOWN, 0x0D, KeyVerdict::Base},
        {WM_KEYDOWN, 0x79, KeyVerdict::Swallow},
        {WM_SYSKEYUP, 0x79, KeyVerdict::Swallow},
        {0x0102 /* WM_CHAR 'y' */, 0x79, KeyVerdict::Base},
        {WM_KEYDOWN, 'A', KeyVerdict::Base},
    };
    for (auto c : cases)
        EXPECT_EQ(Key(c.msg, c.vk), c.verdict) << c.msg << " " << int(c.vk);
    // No recording was started, so the filter gave its verdicts without storing an event.
    EXPECT_EQ(macros.Record(1).byEventCount, 0);

    // While recording, an Escape key-down is recorded and then swallowed.
    Start();
    EXPECT_EQ(Key(WM_KEYDOWN, 0x1B), KeyVerdict::Swallow);
    EXPECT_EQ(recorder.eventCount, 1);
}

}  // namespace
