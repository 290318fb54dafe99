#include "core/macros/macro.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

namespace {

class MacroTable : public ::testing::Test {
protected:
    void SetUp() override { ResetMacroState(); }
    void TearDown() override { ResetMacroState(); }

    // Gives macro m the events (key i + 1, press) for i < n, with delay 100 + i.
    static void FillEvents(int m, int n) {
        MacroRecord& r = g_aMacro[m];
        r.byEventCount = static_cast<uint8_t>(n);
        for (int i = 0; i < n; ++i) {
            r.aEvent[i] = MacroEvent{static_cast<uint8_t>(i + 1), MACRO_ACTION_PRESS};
            r.awDelay[i] = static_cast<uint16_t>(100 + i);
        }
    }
    static std::vector<uint8_t> Bytes(const MacroRecord& r) {
        std::vector<uint8_t> b(sizeof r);
        std::memcpy(b.data(), &r, sizeof r);
        return b;
    }
};

TEST_F(MacroTable, RepeatCountIsTwoBytesAtOddOffsetLowFirst) {
    MacroRecord r{};
    SetMacroRepeatCountBytes(r, 0x1234);
    auto b = Bytes(r);
    EXPECT_EQ(b[41], 0x34);
    EXPECT_EQ(b[42], 0x12);
    EXPECT_EQ(GetMacroRepeatCount(r), 0x1234);
    r.awDelay[254] = 0xABCD;
    b = Bytes(r);
    EXPECT_EQ(b[1062], 0xCD);
    EXPECT_EQ(b[1063], 0xAB);
}

TEST_F(MacroTable, NamesFitNineteenUnitsWithoutSplittingAPair) {
    std::u16string nineteen = u"一二三四五六七八九十甲乙丙丁戊己庚辛壬";
    ASSERT_EQ(nineteen.size(), 19u);
    auto added = AddMacro(nineteen);
    ASSERT_TRUE(added);
    EXPECT_EQ(g_aMacro[0].szName[19], 0);
    EXPECT_EQ(FindMacroByName(nineteen), 0);
    EXPECT_EQ(GetMacroName(0), nineteen);

    // A 25-unit name is cut to 19 and then found by the cut name.
    auto longName = AddMacro(u"abcdefghijklmnopqrstuvwxy");
    ASSERT_TRUE(longName);
    EXPECT_EQ(GetMacroName(1), u"abcdefghijklmnopqrs");
    EXPECT_EQ(FindMacroByName(u"abcdefghijklmnopqrs"), 1);

    // A pair straddling unit 19 is dropped whole.
    std::u16string pair = std::u16string(18, u'x') + u"\U0001F600" + u"y";
    EXPECT_EQ(FitMacroName(pair), std::u16string(18, u'x'));
    EXPECT_EQ(FitMacroName(u"ab\0cd"), u"ab");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("宏 \xF0\x9F\x98\x80 A")), "宏 \xF0\x9F\x98\x80 A");
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
}

TEST_F(MacroTable, AddMacroSelectsExistingAndComparesCase) {
    EXPECT_FALSE(AddMacro(u""));
    auto a = AddMacro(u"Fire");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->added);
    auto b = AddMacro(u"fire");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->added);
    EXPECT_EQ(b->index, 1);
    auto again = AddMacro(u"Fire");
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->added);
    EXPECT_EQ(again->index, 0);
    EXPECT_EQ(g_nCurMacro, 0);
    EXPECT_EQ(g_nMacroCount, 2);
    EXPECT_EQ(FindMacroByName(u"FIRE"), 2);
}

TEST_F(MacroTable, FullTableRefusesEvenAnExistingName) {
    for (int i = 0; i < MAX_MACROS; ++i) ASSERT_TRUE(AddMacro(u"m" + Utf8ToUtf16(std::to_string(i))));
    g_nCurMacro = 3;
    EXPECT_FALSE(AddMacro(u"new"));
    EXPECT_FALSE(AddMacro(u"m0"));
    EXPECT_EQ(g_nMacroCount, MAX_MACROS);
    EXPECT_EQ(g_nCurMacro, 3);
}

TEST_F(MacroTable, AddIntoFreedSlotKeepsItsOtherBytes) {
    FillEvents(0, 3);
    g_aMacro[0].byRepeatMode = 1;
    AddMacro(u"only");
    EXPECT_EQ(g_aMacro[0].byEventCount, 3);
    EXPECT_EQ(g_aMacro[0].byRepeatMode, 1);
}

TEST_F(MacroTable, DeleteFirstOfThreeShiftsAndResetsOldLastSlot) {
    AddMacro(u"a");
    AddMacro(u"b");
    AddMacro(u"c");
    FillEvents(1, 2);
    FillEvents(2, 5);
    g_aMacro[2].byRepeatMode = 1;
    SetMacroRepeatCountBytes(g_aMacro[2], 9);
    MacroRecord oldB = g_aMacro[1];
    MacroRecord oldC = g_aMacro[2];

    DeleteMacro(0);

    EXPECT_EQ(g_nMacroCount, 2);
    EXPECT_EQ(Bytes(g_aMacro[0]), Bytes(oldB));
    EXPECT_EQ(Bytes(g_aMacro[1]), Bytes(oldC));
    // Slot 2 keeps its name and events but loses repeat and count.
    EXPECT_EQ(GetMacroName(2), u"c");
    EXPECT_EQ(g_aMacro[2].byRepeatMode, 0);
    EXPECT_EQ(GetMacroRepeatCount(g_aMacro[2]), 1);
    EXPECT_EQ(g_aMacro[2].byEventCount, 0);
    EXPECT_EQ(g_aMacro[2].aEvent[4].byKey, 5);

    DeleteMacro(5);  // out of range: nothing
    DeleteMacro(-1);
    EXPECT_EQ(g_nMacroCount, 2);
    DeleteMacro(1);
    DeleteMacro(0);
    DeleteMacro(0);
    EXPECT_EQ(g_nMacroCount, 0);
}

TEST_F(MacroTable, InsertAtZeroShiftsEventsWithTheirDelays) {
    FillEvents(0, 3);
    ASSERT_TRUE(InsertMacroEvent(0, 0, MACRO_KEY_LBUTTON, MACRO_ACTION_RELEASE));
    const MacroRecord& r = g_aMacro[0];
    ASSERT_EQ(r.byEventCount, 4);
    EXPECT_EQ(r.aEvent[0].byKey, MACRO_KEY_LBUTTON);
    EXPECT_EQ(r.aEvent[0].byAction, MACRO_ACTION_RELEASE);
    EXPECT_EQ(r.awDelay[0], DEFAULT_EVENT_DELAY);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(r.aEvent[k].byKey, k);
        EXPECT_EQ(r.awDelay[k], 100 + k - 1);
    }
    ASSERT_TRUE(InsertMacroEvent(0, 4, 0x41, MACRO_ACTION_PRESS));  // at the end
    EXPECT_EQ(r.aEvent[4].byKey, 0x41);
    EXPECT_FALSE(InsertMacroEvent(0, 6, 0x41, MACRO_ACTION_PRESS));  // past the end
    EXPECT_FALSE(InsertMacroEvent(0, -1, 0x41, MACRO_ACTION_PRESS));
    EXPECT_FALSE(InsertMacroEvent(MAX_MACROS, 0, 0x41, MACRO_ACTION_PRESS));
    EXPECT_EQ(r.byEventCount, 5);
}

TEST_F(MacroTable, InsertStopsAt254Events) {
    FillEvents(0, MACRO_INSERT_LIMIT - 1);
    EXPECT_TRUE(InsertMacroEvent(0, 0, 0x41, 1));
    EXPECT_EQ(g_aMacro[0].byEventCount, MACRO_INSERT_LIMIT);
    MacroRecord before = g_aMacro[0];
    EXPECT_FALSE(InsertMacroEvent(0, 254, 0x41, 1));
    EXPECT_FALSE(InsertMacroEvent(0, 0, 0x41, 1));
    EXPECT_EQ(Bytes(g_aMacro[0]), Bytes(before));

    // A loaded record with 255 events can still lose events.
    FillEvents(1, MACRO_EVENT_SLOTS);
    DeleteMacroEvent(1, 254);
    EXPECT_EQ(g_aMacro[1].byEventCount, 254);
}

TEST_F(MacroTable, DeleteEventTakesItsOwnDelay) {
    FillEvents(0, 4);
    DeleteMacroEvent(0, 3);  // last: the others keep their delays
    const MacroRecord& r = g_aMacro[0];
    ASSERT_EQ(r.byEventCount, 3);
    EXPECT_EQ(r.awDelay[0], 100);
    EXPECT_EQ(r.awDelay[1], 101);
    EXPECT_EQ(r.awDelay[2], 102);

    DeleteMacroEvent(0, 1);
    ASSERT_EQ(r.byEventCount, 2);
    EXPECT_EQ(r.aEvent[0].byKey, 1);
    EXPECT_EQ(r.awDelay[0], 100);
    EXPECT_EQ(r.aEvent[1].byKey, 3);
    EXPECT_EQ(r.awDelay[1], 102);

    DeleteMacroEvent(0, 2);  // beyond the events: nothing
    DeleteMacroEvent(0, -1);
    EXPECT_EQ(r.byEventCount, 2);
    DeleteMacroEvent(0, 0);
    DeleteMacroEvent(0, 0);
    DeleteMacroEvent(0, 0);
    EXPECT_EQ(r.byEventCount, 0);
}

TEST_F(MacroTable, DelayAndRepeatValues) {
    EXPECT_TRUE(SetMacroDelay(0, 0, 300));
    auto b = Bytes(g_aMacro[0]);
    EXPECT_EQ(b[554], 44);
    EXPECT_EQ(b[555], 1);
    EXPECT_TRUE(SetMacroDelay(0, 254, 65535));
    EXPECT_EQ(g_aMacro[0].awDelay[254], 65535);
    EXPECT_FALSE(SetMacroDelay(0, 0, -1));
    EXPECT_EQ(g_aMacro[0].awDelay[0], 300);
    EXPECT_FALSE(SetMacroDelay(0, 255, 1));

    struct Case {
        int in, stored;
    } cases[] = {{0, 1}, {-7, 1}, {1, 1}, {7, 7}, {65535, 65535}, {100000, 65535}};
    for (auto c : cases) {
        EXPECT_EQ(SetMacroRepeatCount(0, c.in), c.stored) << c.in;
        EXPECT_EQ(GetMacroRepeatCount(g_aMacro[0]), c.stored) << c.in;
    }

    EXPECT_EQ(ToggleMacroRepeatMode(0), 1);
    EXPECT_EQ(ToggleMacroRepeatMode(0), 0);
    g_aMacro[0].byRepeatMode = 7;
    EXPECT_EQ(ToggleMacroRepeatMode(0), 0);
    EXPECT_EQ(GetMacroRepeatCount(g_aMacro[0]), 65535);
}

TEST_F(MacroTable, ResetForRecordingBlanksTheRecord) {
    FillEvents(4, 10);
    g_aMacro[4].byRepeatMode = 1;
    ResetMacroForRecording(4, u"rec");
    MacroRecord expected{};
    expected.szName[0] = u'r';
    expected.szName[1] = u'e';
    expected.szName[2] = u'c';
    SetMacroRepeatCountBytes(expected, 1);
    EXPECT_EQ(Bytes(g_aMacro[4]), Bytes(expected));
}

// The player reads the record on its own thread while the window thread
// edits it; each read must see whole values (checked by ThreadSanitizer).
TEST_F(MacroTable, PlayerReadsWhileTheWindowThreadEdits) {
    AddMacro(u"busy");
    FillEvents(0, 10);
    std::atomic<bool> stop{false};
    std::thread player([&] {
        while (!stop.load()) {
            MacroRecord copy = CopyMacro(0);
            for (int k = 0; k < copy.byEventCount; ++k) {
                MacroEvent e{};
                uint16_t delay = 0;
                ASSERT_TRUE(ReadMacroEvent(0, k, &e, &delay));
            }
            (void)g_nMacroCount.load();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        InsertMacroEvent(0, 0, 0x41, MACRO_ACTION_PRESS);
        SetMacroDelay(0, 0, i);
        DeleteMacroEvent(0, 1);
        ToggleMacroRepeatMode(0);
    }
    stop = true;
    player.join();
    EXPECT_EQ(g_aMacro[0].byEventCount, 10);
}

}  // namespace
