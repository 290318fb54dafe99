#include "core/macros/macro_edit.h"

#include <gtest/gtest.h>

namespace {

class MacroEdit : public ::testing::Test {
protected:
    void SetUp() override { macros.Add(u"m"); }

    // Macro 0 with events keyed 1..n and delays 100, 101, ...
    void FillEvents(int n)
    {
        // Records are changed by copying one out, editing the copy and storing it back whole.
        MacroRecord r = macros.Copy(0);
        r.byEventCount = static_cast<uint8_t>(n);
        for (int i = 0; i < n; ++i) {
            r.aEvent[i] = MacroEvent{static_cast<uint8_t>(i + 1), MACRO_ACTION_PRESS};
            r.awDelay[i] = static_cast<uint16_t>(100 + i);
        }
        macros.Store(0, r);
    }
    int Lines() const
    {
        int n = macros.Record(0).byEventCount;
        // The last event has no delay line: 4 events give 4 + 3 = 7 lines, and an empty macro
        // gives 0 instead of -1.
        return n ? 2 * n - 1 : 0;
    }
    // A right-click on line `row` of the event list (line height 16, no scroll),
    // then the menu closes with that line selected.
    bool RightClick(int row)
    {
        bool menu = BeginEventContextMenu(edit, 16, 0, 16 * row + 5, 0, true, Lines());
        // A click below the last line leaves the list without a selection, passed on as -1.
        EndEventContextMenu(edit, row < Lines() ? row : -1, 0);
        return menu;
    }

    MacroTable macros;
    MacroEditState edit;
};

TEST_F(MacroEdit, RowUnderTheClick)
{
    EXPECT_EQ(EventRowAt(16, 0, 5, 0), 0);
    // Scroll position plus whole lines below the top: 3 + 20 / 16 = 4.
    EXPECT_EQ(EventRowAt(16, 3, 20, 0), 4);
    // A line height of zero gives row 0 instead of a division by zero.
    EXPECT_EQ(EventRowAt(0, 3, 20, 0), 0);
    EXPECT_EQ(EventRowAt(16, 0, -5, 0), 0);  // truncates toward zero
    // (100 - 200) / 16 is -6.25, cut to -6, so a row can be negative.
    EXPECT_EQ(EventRowAt(16, 0, 100, 200), -6);
}

TEST_F(MacroEdit, InsertCommandTable)
{
    struct Case {
        MenuCommand id;
        uint8_t key, action;
        InsertWhere where;
    } cases[] = {{MenuCommand::LeftPressBefore, 0xF0, 1, InsertWhere::Before},
        {MenuCommand::LeftReleaseBefore, 0xF0, 2, InsertWhere::Before},
        {MenuCommand::RightReleaseBefore, 0xF1, 2, InsertWhere::Before},
        {MenuCommand::MiddleReleaseBefore, 0xF2, 2, InsertWhere::Before},
        {MenuCommand::LeftPressAfter, 0xF0, 1, InsertWhere::After},
        {MenuCommand::RightReleaseAfter, 0xF1, 2, InsertWhere::After},
        {MenuCommand::MiddlePressAfter, 0xF2, 1, InsertWhere::After},
        {MenuCommand::MiddleReleaseAfter, 0xF2, 2, InsertWhere::After}};
    for (auto c : cases) {
        auto cmd = InsertCommandOf(c.id);
        ASSERT_TRUE(cmd) << static_cast<int>(c.id);
        EXPECT_EQ(cmd->key, c.key) << static_cast<int>(c.id);
        EXPECT_EQ(cmd->action, c.action) << static_cast<int>(c.id);
        EXPECT_EQ(cmd->where, c.where) << static_cast<int>(c.id);
    }
    EXPECT_FALSE(InsertCommandOf(MenuCommand::None));
    EXPECT_FALSE(InsertCommandOf(MenuCommand::ModifyDelay));
    EXPECT_FALSE(InsertCommandOf(MenuCommand::DeleteEvent));
}

TEST_F(MacroEdit, AddAfterADelayLine)
{
    FillEvents(4);
    edit.eventRow = 6;
    ASSERT_TRUE(RightClick(3));  // delay line of delay 1
    EXPECT_EQ(edit.eventRow, 3);
    EXPECT_EQ(edit.contextEvent, 1);
    ASSERT_EQ(InsertContextEvent(edit, macros, *InsertCommandOf(MenuCommand::LeftPressAfter), false, true, Lines()),
        EditOutcome::Done);
    const MacroRecord& r = macros.Record(0);
    ASSERT_EQ(r.byEventCount, 5);
    EXPECT_EQ(r.aEvent[2].byKey, MACRO_KEY_LBUTTON);
    EXPECT_EQ(r.awDelay[2], 30);
    EXPECT_EQ(r.aEvent[3].byKey, 3);
    EXPECT_EQ(r.awDelay[3], 102);
    EXPECT_EQ(edit.eventRow, 5);
}

TEST_F(MacroEdit, InsertIntoAnEmptyListAndWhenFull)
{
    ASSERT_TRUE(RightClick(0));
    EXPECT_EQ(InsertContextEvent(edit, macros, *InsertCommandOf(MenuCommand::RightReleaseBefore), false, true, 0),
        EditOutcome::Done);
    EXPECT_EQ(macros.Record(0).byEventCount, 1);
    EXPECT_EQ(macros.Record(0).aEvent[0].byKey, MACRO_KEY_RBUTTON);
    EXPECT_EQ(macros.Record(0).aEvent[0].byAction, MACRO_ACTION_RELEASE);
    EXPECT_EQ(macros.Record(0).awDelay[0], 30);

    edit = MacroEditState{};
    EXPECT_EQ(InsertContextEvent(edit, macros, *InsertCommandOf(MenuCommand::LeftPressAfter), false, true, 0),
        EditOutcome::Done);
    EXPECT_EQ(edit.eventRow, 0);  // "after" into an empty list

    FillEvents(MACRO_INSERT_LIMIT);
    edit.eventRow = 4;
    EXPECT_EQ(InsertContextEvent(edit, macros, *InsertCommandOf(MenuCommand::LeftPressBefore), false, true, Lines()),
        EditOutcome::Overflow);
    EXPECT_EQ(edit.eventRow, 4);
    EXPECT_EQ(InsertContextEvent(edit, macros, *InsertCommandOf(MenuCommand::LeftPressBefore), true, true, Lines()),
        EditOutcome::Ignored);
    EXPECT_EQ(InsertContextEvent(edit, macros, *InsertCommandOf(MenuCommand::LeftPressBefore), false, false, Lines()),
        EditOutcome::Ignored);
}

TEST_F(MacroEdit, ClickBelowTheLastLineOpensNoMenu)
{
    FillEvents(2);
    EXPECT_FALSE(RightClick(5));
    // Two events make three lines, so row 5 is beyond the list. The row is remembered even though
    // no menu opens.
    EXPECT_EQ(edit.eventRow, 5);
    EXPECT_FALSE(BeginEventContextMenu(edit, 16, 0, 5, 0, false, Lines()));  // outside the list
    EXPECT_EQ(edit.contextRowCount, 3);
    // With no line selected the event falls back to 0, and macro 14 is limited to 11, the last of
    // the twelve slots.
    EndEventContextMenu(edit, -1, 14);
    EXPECT_EQ(edit.contextEvent, 0);
    EXPECT_EQ(edit.contextMacro, 11);
}

TEST_F(MacroEdit, DeleteTheOnlyEventAndRowBookkeeping)
{
    FillEvents(1);
    ASSERT_TRUE(RightClick(0));
    EXPECT_EQ(DeleteContextEvent(edit, macros, false, true), EditOutcome::Done);
    EXPECT_EQ(macros.Record(0).byEventCount, 0);
    // Row 0 cannot move up, so it stays 0 and does not become negative.
    EXPECT_EQ(edit.eventRow, 0);

    FillEvents(5);
    RightClick(7);  // delay line 3: deletes event 3 with that delay
    // Event 3 (key 4) goes together with delay 103. Key 5 moves into slot 3, delay 2 keeps its
    // 102, and the selection moves up two lines from 7 to 5.
    EXPECT_EQ(DeleteContextEvent(edit, macros, false, true), EditOutcome::Done);
    EXPECT_EQ(edit.eventRow, 5);
    EXPECT_EQ(macros.Record(0).aEvent[3].byKey, 5);
    EXPECT_EQ(macros.Record(0).awDelay[2], 102);
    EXPECT_EQ(DeleteContextEvent(edit, macros, true, true), EditOutcome::Ignored);
}

TEST_F(MacroEdit, ModifyDelayOnlyOnDelayLines)
{
    FillEvents(3);
    RightClick(2);
    EXPECT_FALSE(CanModifyDelay(edit, false));
    RightClick(1);
    EXPECT_TRUE(CanModifyDelay(edit, false));
    EXPECT_FALSE(CanModifyDelay(edit, true));
    ApplyEditedDelay(edit, macros, "250");
    EXPECT_EQ(macros.Record(0).awDelay[0], 250);
    // Leading blanks and the unit after the digits are skipped, so the text of a delay line can be
    // applied unchanged.
    ApplyEditedDelay(edit, macros, "    77ms");  // a cancelled edit gives back the line as it was
    EXPECT_EQ(macros.Record(0).awDelay[0], 77);
    ApplyEditedDelay(edit, macros, "-5");
    EXPECT_EQ(macros.Record(0).awDelay[0], 77);
    // Text without digits reads as 0 and is stored, whereas a negative number above is refused and
    // keeps the old delay.
    ApplyEditedDelay(edit, macros, "abc");
    EXPECT_EQ(macros.Record(0).awDelay[0], 0);
}

TEST_F(MacroEdit, RepeatBoxText)
{
    struct Case {
        const char* text;
        int value;
        // Null means that the typed text may stay, even when only part of it was used, as in "
        // 12x".
        const char* corrected;
    } cases[] = {{"abc", 1, "1"}, {"0", 1, "1"}, {"-3", 1, "1"}, {" 12x", 12, nullptr}, {"65535", 65535, nullptr},
        {"70000", 65535, "65535"}};
    for (auto c : cases) {
        RepeatInput in = ParseRepeatCount(c.text);
        EXPECT_EQ(in.value, c.value) << c.text;
        if (c.corrected)
            EXPECT_EQ(in.correctedText, c.corrected) << c.text;
        else
            EXPECT_FALSE(in.correctedText) << c.text;
    }
    macros.SetRepeatCount(0, 42);
    // With repeat mode off the box shows a disabled 1, while the stored 42 is kept and comes back
    // after the toggle.
    EXPECT_EQ(RepeatBoxOf(macros, 0).text, "1");
    EXPECT_FALSE(RepeatBoxOf(macros, 0).enabled);
    macros.ToggleRepeatMode(0);
    EXPECT_EQ(RepeatBoxOf(macros, 0).text, "42");
    EXPECT_TRUE(RepeatBoxOf(macros, 0).enabled);
}

TEST_F(MacroEdit, ListSelectionRules)
{
    EXPECT_EQ(SelectionAfterDelete(0), 0);
    EXPECT_EQ(SelectionAfterDelete(2), 1);
    EXPECT_EQ(ClampCurrentMacro(2, 3), 2);
    EXPECT_EQ(ClampCurrentMacro(7, 3), 2);
    EXPECT_EQ(ClampCurrentMacro(5, 0), 0);
    FillEvents(4);
    EXPECT_EQ(LastEventRow(macros, 0), 6);
    EXPECT_EQ(LastEventRow(macros, 1), 0);
}

}  // namespace
