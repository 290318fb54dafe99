/*
 * Checks the MacroTable itself: the byte layout of its records, the rules for names, events,
 * delays and repeat values, and the snapshots it publishes for another thread. Edits go through
 * the table's methods, while Copy and Store set up states that would take many edits or that the
 * setters do not produce. Out-of-range requests must leave the table as it was. The last two tests
 * read through Published, where a snapshot stays fixed while the table moves on.
 */
#include "core/macros/macro.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class MacroTableTest : public ::testing::Test {
protected:
    // Gives macro m the events (key i + 1, press) for i < n, with delay 100 + i.
    void FillEvents(int m, int n)
    {
        // Works on slots at or beyond Count as well, since Copy and Store address the record
        // directly. Events already stored past n stay in the record.
        MacroRecord r = table.Copy(m);
        r.byEventCount = static_cast<uint8_t>(n);
        for (int i = 0; i < n; ++i) {
            r.aEvent[i] = MacroEvent{static_cast<uint8_t>(i + 1), MACRO_ACTION_PRESS};
            r.awDelay[i] = static_cast<uint16_t>(100 + i);
        }
        table.Store(m, r);
    }
    // Changes one field of record m the way a hand-edited file could.
    void SetRepeatMode(int m, uint8_t mode)
    {
        // Stored directly because ToggleRepeatMode gives only 0 or 1, and a test needs a mode such
        // as 7.
        MacroRecord r = table.Copy(m);
        r.byRepeatMode = mode;
        table.Store(m, r);
    }
    static std::vector<uint8_t> Bytes(const MacroRecord& r)
    {
        std::vector<uint8_t> b(sizeof r);
        std::memcpy(b.data(), &r, sizeof r);
        return b;
    }

    MacroTable table;
};

TEST_F(MacroTableTest, RepeatCountIsTwoBytesAtOddOffsetLowFirst)
{
    MacroRecord r{};
    SetMacroRepeatCountBytes(r, 0x1234);
    auto b = Bytes(r);
    // The name takes 20 units of two bytes and the mode one byte, so the count starts at offset
    // 41. It is held as two separate bytes, low byte first, which avoids a 16-bit field at an odd
    // address.
    EXPECT_EQ(b[41], 0x34);
    EXPECT_EQ(b[42], 0x12);
    EXPECT_EQ(GetMacroRepeatCount(r), 0x1234);
    r.awDelay[254] = 0xABCD;
    b = Bytes(r);
    // Delays begin at 44 + 255 * 2 = 554, so the last one is at 554 + 254 * 2 = 1062.
    EXPECT_EQ(b[1062], 0xCD);
    EXPECT_EQ(b[1063], 0xAB);
}

TEST_F(MacroTableTest, NamesFitNineteenUnitsWithoutSplittingAPair)
{
    std::u16string nineteen = u"一二三四五六七八九十甲乙丙丁戊己庚辛壬";
    ASSERT_EQ(nineteen.size(), 19u);
    auto added = table.Add(nineteen);
    ASSERT_TRUE(added);
    // The name has 20 units; the twentieth stays free for the terminating zero.
    EXPECT_EQ(table.Record(0).szName[19], 0);
    EXPECT_EQ(table.FindByName(nineteen), 0);
    EXPECT_EQ(table.Name(0), nineteen);

    // A 25-unit name is cut to 19 and then found by the cut name.
    auto longName = table.Add(u"abcdefghijklmnopqrstuvwxy");
    ASSERT_TRUE(longName);
    EXPECT_EQ(table.Name(1), u"abcdefghijklmnopqrs");
    EXPECT_EQ(table.FindByName(u"abcdefghijklmnopqrs"), 1);

    // A pair straddling unit 19 is dropped whole.
    std::u16string pair = std::u16string(18, u'x') + u"\U0001F600" + u"y";
    // The pair takes units 18 and 19 counted from 0, and only 0 to 18 fit. Cutting at 19 would
    // leave half a character, so the result has 18 units.
    EXPECT_EQ(FitMacroName(pair), std::u16string(18, u'x'));
    EXPECT_EQ(FitMacroName(u"ab\0cd"), u"ab");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("宏 \xF0\x9F\x98\x80 A")), "宏 \xF0\x9F\x98\x80 A");
    // A byte that is not valid UTF-8 becomes U+FFFD and the text after it is kept. The literal is
    // split because \xFF would otherwise take the b as another hex digit.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
        u"a\uFFFDb");
}

TEST_F(MacroTableTest, AddMacroSelectsExistingAndComparesCase)
{
    EXPECT_FALSE(table.Add(u""));
    auto a = table.Add(u"Fire");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->added);
    auto b = table.Add(u"fire");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->added);
    EXPECT_EQ(b->index, 1);
    auto again = table.Add(u"Fire");
    ASSERT_TRUE(again);
    // An existing name is not an error: the call returns its index with added false and selects
    // it, which moves the current macro from 1 to 0.
    EXPECT_FALSE(again->added);
    EXPECT_EQ(again->index, 0);
    EXPECT_EQ(table.Current(), 0);
    EXPECT_EQ(table.Count(), 2);
    // A name that is not found gives the count, here 2, so a caller has to compare the result with
    // Count before using it as an index.
    EXPECT_EQ(table.FindByName(u"FIRE"), 2);
}

TEST_F(MacroTableTest, FullTableRefusesEvenAnExistingName)
{
    for (int i = 0; i < MAX_MACROS; ++i)
        ASSERT_TRUE(table.Add(u"m" + Utf8ToUtf16(std::to_string(i))));
    table.SetCurrent(3);
    EXPECT_FALSE(table.Add(u"new"));
    // The full table is checked before the name is looked up, so even m0 is refused and the
    // selection stays at 3.
    EXPECT_FALSE(table.Add(u"m0"));
    EXPECT_EQ(table.Count(), MAX_MACROS);
    EXPECT_EQ(table.Current(), 3);
}

TEST_F(MacroTableTest, AddIntoFreedSlotKeepsItsOtherBytes)
{
    // Fills slot 0 while the count is still 0, as if a deleted macro had left its data there. Add
    // then writes the name and leaves events and repeat mode in place.
    FillEvents(0, 3);
    SetRepeatMode(0, 1);
    table.Add(u"only");
    EXPECT_EQ(table.Record(0).byEventCount, 3);
    EXPECT_EQ(table.Record(0).byRepeatMode, 1);
}

TEST_F(MacroTableTest, DeleteFirstOfThreeShiftsAndResetsOldLastSlot)
{
    table.Add(u"a");
    table.Add(u"b");
    table.Add(u"c");
    FillEvents(1, 2);
    FillEvents(2, 5);
    // Gives the last slot a mode and count other than the defaults, so that the reset after the
    // deletion shows.
    MacroRecord repeating = table.Copy(2);
    repeating.byRepeatMode = 1;
    SetMacroRepeatCountBytes(repeating, 9);
    table.Store(2, repeating);
    // Real copies, since Record returns a reference and the deletion shifts the slots under it.
    MacroRecord oldB = table.Record(1);
    MacroRecord oldC = table.Record(2);

    table.Delete(0);

    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(Bytes(table.Record(0)), Bytes(oldB));
    EXPECT_EQ(Bytes(table.Record(1)), Bytes(oldC));
    // Slot 2 keeps its name and events but loses repeat and count.
    EXPECT_EQ(table.Name(2), u"c");
    EXPECT_EQ(table.Record(2).byRepeatMode, 0);
    // The reset count is 1 and not 0, in line with SetRepeatCount, which stores no less than 1.
    EXPECT_EQ(GetMacroRepeatCount(table.Record(2)), 1);
    EXPECT_EQ(table.Record(2).byEventCount, 0);
    // Only the event count is cleared; the old event data stays behind in the slot.
    EXPECT_EQ(table.Record(2).aEvent[4].byKey, 5);

    table.Delete(5);  // out of range: nothing
    table.Delete(-1);
    EXPECT_EQ(table.Count(), 2);
    table.Delete(1);
    table.Delete(0);
    // The table is already empty at this third call, and the count must not drop below zero.
    table.Delete(0);
    EXPECT_EQ(table.Count(), 0);
}

TEST_F(MacroTableTest, InsertAtZeroShiftsEventsWithTheirDelays)
{
    FillEvents(0, 3);
    ASSERT_TRUE(table.InsertEvent(0, 0, MACRO_KEY_LBUTTON, MACRO_ACTION_RELEASE));
    // A reference into the table: r is read again after later edits and must show their results.
    const MacroRecord& r = table.Record(0);
    ASSERT_EQ(r.byEventCount, 4);
    EXPECT_EQ(r.aEvent[0].byKey, MACRO_KEY_LBUTTON);
    EXPECT_EQ(r.aEvent[0].byAction, MACRO_ACTION_RELEASE);
    EXPECT_EQ(r.awDelay[0], DEFAULT_EVENT_DELAY);
    for (int k = 1; k < 4; ++k) {
        // The old event k - 1 had key k and delay 100 + k - 1, so each pair has moved up one slot
        // together.
        EXPECT_EQ(r.aEvent[k].byKey, k);
        EXPECT_EQ(r.awDelay[k], 100 + k - 1);
    }
    ASSERT_TRUE(table.InsertEvent(0, 4, 0x41, MACRO_ACTION_PRESS));  // at the end
    EXPECT_EQ(r.aEvent[4].byKey, 0x41);
    // With five events, position 5 would append and 6 would leave a gap.
    EXPECT_FALSE(table.InsertEvent(0, 6, 0x41, MACRO_ACTION_PRESS));  // past the end
    EXPECT_FALSE(table.InsertEvent(0, -1, 0x41, MACRO_ACTION_PRESS));
    EXPECT_FALSE(table.InsertEvent(MAX_MACROS, 0, 0x41, MACRO_ACTION_PRESS));
    EXPECT_EQ(r.byEventCount, 5);
}

TEST_F(MacroTableTest, InsertStopsAt254Events)
{
    // Starts one below the limit, so the first insertion is the last that succeeds. The record has
    // 255 slots, but inserting stops at 254.
    FillEvents(0, MACRO_INSERT_LIMIT - 1);
    EXPECT_TRUE(table.InsertEvent(0, 0, 0x41, 1));
    EXPECT_EQ(table.Record(0).byEventCount, MACRO_INSERT_LIMIT);
    MacroRecord before = table.Record(0);
    EXPECT_FALSE(table.InsertEvent(0, 254, 0x41, 1));
    EXPECT_FALSE(table.InsertEvent(0, 0, 0x41, 1));
    EXPECT_EQ(Bytes(table.Record(0)), Bytes(before));

    // A loaded record with 255 events can still lose events.
    FillEvents(1, MACRO_EVENT_SLOTS);
    // The limit applies to inserting only: the event in the last slot, 254, can still be deleted.
    table.DeleteEvent(1, 254);
    EXPECT_EQ(table.Record(1).byEventCount, 254);
}

TEST_F(MacroTableTest, DeleteEventTakesItsOwnDelay)
{
    FillEvents(0, 4);
    table.DeleteEvent(0, 3);  // last: the others keep their delays
    const MacroRecord& r = table.Record(0);
    ASSERT_EQ(r.byEventCount, 3);
    EXPECT_EQ(r.awDelay[0], 100);
    EXPECT_EQ(r.awDelay[1], 101);
    EXPECT_EQ(r.awDelay[2], 102);

    // Removes key 2 with its delay of 101; key 3 moves to slot 1 and keeps its 102.
    table.DeleteEvent(0, 1);
    ASSERT_EQ(r.byEventCount, 2);
    EXPECT_EQ(r.aEvent[0].byKey, 1);
    EXPECT_EQ(r.awDelay[0], 100);
    EXPECT_EQ(r.aEvent[1].byKey, 3);
    EXPECT_EQ(r.awDelay[1], 102);

    table.DeleteEvent(0, 2);  // beyond the events: nothing
    table.DeleteEvent(0, -1);
    EXPECT_EQ(r.byEventCount, 2);
    table.DeleteEvent(0, 0);
    table.DeleteEvent(0, 0);
    // One deletion more than there are events. The count is an unsigned byte, so going below zero
    // would turn it into 255.
    table.DeleteEvent(0, 0);
    EXPECT_EQ(r.byEventCount, 0);
}

TEST_F(MacroTableTest, DelayAndRepeatValues)
{
    // The macro has no events yet, so a delay slot can be set whatever the event count. 300 is
    // stored as 44 and 1, since 1 * 256 + 44 = 300.
    EXPECT_TRUE(table.SetDelay(0, 0, 300));
    auto b = Bytes(table.Record(0));
    EXPECT_EQ(b[554], 44);
    EXPECT_EQ(b[555], 1);
    EXPECT_TRUE(table.SetDelay(0, 254, 65535));
    EXPECT_EQ(table.Record(0).awDelay[254], 65535);
    // Negative delays are refused and the old value stays, whereas the repeat counts below are
    // pulled into 1 to 65535.
    EXPECT_FALSE(table.SetDelay(0, 0, -1));
    EXPECT_EQ(table.Record(0).awDelay[0], 300);
    // 254 is the last delay slot.
    EXPECT_FALSE(table.SetDelay(0, 255, 1));

    struct Case {
        int in, stored;
    } cases[] = {{0, 1}, {-7, 1}, {1, 1}, {7, 7}, {65535, 65535}, {100000, 65535}};
    for (auto c : cases) {
        EXPECT_EQ(table.SetRepeatCount(0, c.in), c.stored) << c.in;
        EXPECT_EQ(GetMacroRepeatCount(table.Record(0)), c.stored) << c.in;
    }

    EXPECT_EQ(table.ToggleRepeatMode(0), 1);
    EXPECT_EQ(table.ToggleRepeatMode(0), 0);
    SetRepeatMode(0, 7);
    // A mode other than 0 and 1 counts as on, so toggling turns it off and does not produce 8 or
    // 6.
    EXPECT_EQ(table.ToggleRepeatMode(0), 0);
    EXPECT_EQ(GetMacroRepeatCount(table.Record(0)), 65535);
}

TEST_F(MacroTableTest, ResetForRecordingBlanksTheRecord)
{
    FillEvents(4, 10);
    SetRepeatMode(4, 1);
    table.ResetForRecording(4, u"rec");
    // All other bytes must be zero, including the ten events stored before; only the name and a
    // repeat count of 1 remain.
    MacroRecord expected{};
    expected.szName[0] = u'r';
    expected.szName[1] = u'e';
    expected.szName[2] = u'c';
    SetMacroRepeatCountBytes(expected, 1);
    EXPECT_EQ(Bytes(table.Record(4)), Bytes(expected));
}

// The player reads the published snapshots on its own thread while the
// window thread edits the table; each snapshot is the table after one whole
// edit (checked by ThreadSanitizer and by the event count, which an edit
// moves only between 10 and 11).
TEST_F(MacroTableTest, PlayerReadsWhileTheWindowThreadEdits)
{
    table.Add(u"busy");
    FillEvents(0, 10);
    std::atomic<bool> stop{false};
    std::thread player([&] {
        while (!stop.load()) {
            // The shared pointer keeps this snapshot alive while the other thread publishes newer
            // ones.
            const std::shared_ptr<const MacroSnapshot> snapshot = table.Published();
            MacroRecord copy = snapshot->records[0];
            ASSERT_TRUE(copy.byEventCount == 10 || copy.byEventCount == 11) << int(copy.byEventCount);
            for (int k = 0; k < copy.byEventCount; ++k) {
                // Fetches the published snapshot anew for every event, so that reads meet the
                // editing thread as often as possible. It may be newer than the copy, so its
                // values are not compared.
                const MacroEvent e = table.Published()->records[0].aEvent[k];
                (void)e;
            }
            EXPECT_EQ(snapshot->count, 1);
        }
    });
    // Each round inserts at 0 and then deletes event 1, which was first before. The count goes
    // from 10 to 11 and back, so it is 10 again at the end.
    for (int i = 0; i < 2000; ++i) {
        table.InsertEvent(0, 0, 0x41, MACRO_ACTION_PRESS);
        table.SetDelay(0, 0, i);
        table.DeleteEvent(0, 1);
        table.ToggleRepeatMode(0);
    }
    stop = true;
    // The player uses the table by reference, so it has to finish before the test ends and the
    // table goes away.
    player.join();
    EXPECT_EQ(table.Record(0).byEventCount, 10);
}

// Every change publishes: a snapshot taken before keeps the old table, the
// next one holds the change; a refused change publishes nothing.
TEST_F(MacroTableTest, EveryChangePublishesAFreshSnapshot)
{
    const auto empty = table.Published();
    // A snapshot exists before the first edit, so a reader does not need to wait for one.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count, 0);

    // The steps run in order on one table and build on each other: the insertion at 5 is refused
    // because the macro has only one event by then, and the macro is deleted last.
    struct Step {
        const char* what;
        std::function<bool()> change;  // false: the table refused it
    } steps[] = {
        {"add", [&] { return table.Add(u"one").has_value(); }},
        {"insert", [&] { return table.InsertEvent(0, 0, 0x41, MACRO_ACTION_PRESS); }},
        {"delay", [&] { return table.SetDelay(0, 0, 500); }},
        {"refused delay", [&] { return table.SetDelay(0, 0, -1); }},
        {"repeat count", [&] { return table.SetRepeatCount(0, 9) == 9; }},
        {"repeat mode", [&] { return table.ToggleRepeatMode(0) == 1; }},
        {"refused insert", [&] { return table.InsertEvent(0, 5, 0x41, MACRO_ACTION_PRESS); }},
        {"recorded key",
            [&] {
                table.SetEventKey(0, 1, 0x42);
                return true;
            }},
        {"recorded action",
            [&] {
                table.SetRecordedAction(0, 1, MACRO_ACTION_RELEASE, 77);
                return true;
            }},
        {"event count",
            [&] {
                table.SetEventCount(0, 2);
                return true;
            }},
        {"delete event",
            [&] {
                table.DeleteEvent(0, 0);
                return true;
            }},
        {"delete macro",
            [&] {
                table.Delete(0);
                return true;
            }},
    };
    for (const Step& step : steps) {
        const auto before = table.Published();
        // A separate copy of the record, to compare with the snapshot after the change.
        const MacroRecord old = before->records[0];
        const bool changed = step.change();
        const auto after = table.Published();
        EXPECT_EQ(Bytes(before->records[0]), Bytes(old)) << step.what << ": a published snapshot never changes";
        if (changed) {
            EXPECT_GT(after->generation, before->generation) << step.what;
        } else {
            // Compares the pointers: after a refused change the very same snapshot must still be
            // published, not an equal new one.
            EXPECT_EQ(after, before) << step.what;
        }
        // The new snapshot must agree with what the editing side reads from the table.
        EXPECT_EQ(Bytes(after->records[0]), Bytes(table.Record(0))) << step.what;
        EXPECT_EQ(after->count, table.Count()) << step.what;
    }
}

}  // namespace
