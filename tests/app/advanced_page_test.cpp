// The advanced page's macro editing on real Qt controls (offscreen): the two
// lists kept in step with the table, the page's buttons, and the event
// list's context menu with its commands and the in-place delay edit.
#include "advanced_fixture.h"

#include "core/files.h"
#include "core/profile/function_codes.h"
#include "core/profile/ini_file.h"
#include "core/window/event_lines.h"
#include "shell/controls/menus.h"
#include "support/test_ports.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <fstream>
#include <functional>

namespace {

// The event counts differ (2, 1 and 3), so a list filled from the wrong macro shows. An event list
// has a line for each event and a delay line between two events, so n events give 2n - 1 lines: 3,
// 1 and 5 here.
const std::vector<MacroFixture> kThree = {
    {u"one", {kPressA, kReleaseA}},
    {u"two", {kPressB}},
    {u"three", {kPressA, kPressB, kReleaseB}},
};

// Everything the page should show is put into the program's state first and the page is then
// filled in one go, so the widgets can have their values only from RefillMacroList.
TEST_F(AdvancedPageTest, EnteringThePageShowsTheCurrentMacro)
{
    MakeMacros(kThree);
    // The mode has to be switched as well as the count set: in the other mode the box is disabled
    // and shows 1 whatever count is stored, and the 7 would not appear.
    program.macros.ToggleRepeatMode(2);
    program.macros.SetRepeatCount(2, 7);
    program.macros.SetCurrent(2);
    // The row to select is read from eventRow, so it is set before the refill. For three events
    // the last event stands on row 4.
    program.macroEdit.eventRow = LastEventRow(program.macros, 2);

    page->RefillMacroList();

    EXPECT_EQ(Lines(listMacros), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(Selected(listMacros), 2);
    EXPECT_EQ(editName->text(), "three");
    EXPECT_EQ(Lines(listEvents), BuildEventListLines(program.ports.texts, program.macros.Copy(2)));
    // Event k stands on row 2k and its delay on row 2k + 1, so row 2 is event 1, the press of B.
    EXPECT_EQ(Lines(listEvents)[2], "[↓]B");
    EXPECT_EQ(Selected(listEvents), 4);
    EXPECT_EQ(editRepeat->text(), "7");
    EXPECT_TRUE(editRepeat->isEnabled());
    // Showing a macro also counts its events by kind: A and B pressed make 2, B released makes 1.
    EXPECT_EQ(program.macroEdit.keyDownCount, 2);
    EXPECT_EQ(program.macroEdit.keyUpCount, 1);
}

// Two states that RefillMacroList has to cope with: a current index that names no macro, and a
// table without macros, where it empties the macro list and leaves the other controls alone.
TEST_F(AdvancedPageTest, ACurrentMacroPastTheEndIsPulledBackAndAnEmptyTableLeavesTheBoxes)
{
    MakeMacros({{u"one", {kPressA}}});
    // With one macro the only index that names anything is 0, so 9 has to come back as 0.
    program.macros.SetCurrent(9);
    page->RefillMacroList();
    EXPECT_EQ(program.macros.Current(), 0);
    EXPECT_EQ(editName->text(), "one");

    // The macros are deleted in the table itself, past the page, so the controls still show the
    // old macro when the refill runs. Deleting slot 0 moves the others down, which is why the
    // index stays 0.
    while (program.macros.Count() > 0)
        program.macros.Delete(0);
    // A marker: if the refill wrote to the box for an empty table, this text would be gone.
    editName->setText("kept");
    page->RefillMacroList();
    EXPECT_EQ(listMacros->count(), 0);
    EXPECT_EQ(editName->text(), "kept");
    EXPECT_EQ(listEvents->count(), 1);  // the old macro's line stays
}

// By the mouse (the list moves its current row before its selection) and by
// the keyboard.
TEST_F(AdvancedPageTest, ChoosingAnotherMacroInTheListShowsIt)
{
    MakeMacros(kThree);
    page->RefillMacroList();
    // The list is shown so that its items are laid out and the rectangle asked for next is a real
    // place to click.
    listMacros->show();
    const QRect second = listMacros->visualItemRect(listMacros->item(1));
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list widget around it.
    QTest::mouseClick(listMacros->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(program.macros.Current(), 1);
    EXPECT_EQ(editName->text(), "two");
    EXPECT_EQ(Lines(listEvents), (std::vector<std::string>{"[↓]B"}));

    // The row changes here without a mouse event; the table's current macro and the name box have
    // to follow all the same.
    listMacros->setCurrentRow(0);
    EXPECT_EQ(program.macros.Current(), 0);
    EXPECT_EQ(editName->text(), "one");
}

// Slot 0 is deleted until the table is empty, then once more. The list, the table, the name box
// and the event list are compared after the first step and at the end.
TEST_F(AdvancedPageTest, DeletingMacros)
{
    MakeMacros(kThree);
    program.macros.SetCurrent(0);
    page->RefillMacroList();

    // "two" slides into slot 0, so the current index is 0 before and after although it names
    // another macro. The page therefore has to show the macro afresh even when the index has not
    // changed.
    page->DeleteMacro();
    EXPECT_EQ(Lines(listMacros), (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(Selected(listMacros), 0);
    EXPECT_EQ(program.macros.Current(), 0);
    EXPECT_EQ(editName->text(), "two");
    EXPECT_EQ(Lines(listEvents), (std::vector<std::string>{"[↓]B"}));

    // Both calls delete from slot 0: first "two", then "three", which has moved down.
    page->DeleteMacro();
    page->DeleteMacro();
    EXPECT_EQ(listMacros->count(), 0);
    // Deleting the last macro clears the controls, unlike a refill from an empty table, which
    // leaves the old name and events standing.
    EXPECT_EQ(listEvents->count(), 0);
    EXPECT_EQ(editName->text(), "");
    EXPECT_EQ(editRepeat->text(), "1");
    EXPECT_FALSE(editRepeat->isEnabled());
    EXPECT_EQ(program.macros.Count(), 0);

    page->DeleteMacro();  // nothing left: nothing happens
    EXPECT_EQ(program.macros.Count(), 0);
}

// A recording refers to its macro by index, so the table must not shift under it.
TEST_F(AdvancedPageTest, DeletingWhileRecordingDoesNothing)
{
    MakeMacros(kThree);
    page->RefillMacroList();
    // The flag is set by hand, since starting a real recording would also clear the current
    // macro's events.
    program.recorder.recording = true;
    page->DeleteMacro();
    EXPECT_EQ(program.macros.Count(), 3);
    EXPECT_EQ(listMacros->count(), 3);
}

TEST_F(AdvancedPageTest, AddingMacros)
{
    MakeMacros(kThree);
    page->RefillMacroList();
    editName->setText("four");
    // The name comes from the name box. The new macro goes to the end, slot 3, becomes the current
    // one and starts without events.
    page->AddMacro();
    EXPECT_EQ(Lines(listMacros).back(), "four");
    EXPECT_EQ(Selected(listMacros), 3);
    EXPECT_EQ(program.macros.Current(), 3);
    EXPECT_EQ(listEvents->count(), 0);
    EXPECT_TRUE(listMacros->hasFocus());

    // An existing name selects and shows that macro, and says why nothing was added.
    editName->setText("one");
    // The table already has "one" in slot 0, so the count stays at 4 and slot 0 becomes the
    // selected and current one, with its events shown in place of the empty list of "four".
    page->AddMacro();
    EXPECT_EQ(listMacros->count(), 4);
    EXPECT_EQ(program.macros.Count(), 4);
    EXPECT_EQ(Selected(listMacros), 0);
    EXPECT_EQ(program.macros.Current(), 0);
    EXPECT_EQ(Lines(listEvents), BuildEventListLines(program.ports.texts, program.macros.Copy(0)));
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"已有名为“one”的宏，没有添加新宏；列表中已选中它。"});
}

// A refused addition must leave the table and the list alone, but the focus still goes to the
// macro list as it does after a successful one.
TEST_F(AdvancedPageTest, AThirteenthMacroOrAnEmptyNameOnlyMovesTheFocus)
{
    std::vector<MacroFixture> twelve;
    // Fills the table to its limit with distinct names: "ma", "mb" and so on. The cast is needed
    // because adding an int to a char16_t gives an int.
    for (int i = 0; i < MAX_MACROS; ++i)
        twelve.push_back({u"m" + std::u16string(1, char16_t(u'a' + i)), {kPressA}});
    MakeMacros(twelve);
    page->RefillMacroList();
    const auto before = Lines(listMacros);

    for (const char* name : {"thirteen", ""}) {
        SCOPED_TRACE(name);
        editName->setText(name);
        // The focus is put into the name box each time, so finding it in the list afterwards is
        // the work of this AddMacro and not left over from the round before.
        editName->setFocus();
        page->AddMacro();
        EXPECT_EQ(Lines(listMacros), before);
        EXPECT_EQ(program.macros.Count(), MAX_MACROS);
        EXPECT_TRUE(listMacros->hasFocus());
    }
}

// Typed text is read as a number and brought into the range 1 to 65535, and the corrected count is
// stored and saved in the same call.
TEST_F(AdvancedPageTest, RepeatCountIsCorrectedAndTheTableSaved)
{
    MakeMacros(kThree);
    program.macros.SetCurrent(1);
    page->RefillMacroList();
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    };
    // "abc" has no number and -5 is too low, so both become 1; 70000 becomes 65535. "  12x" is
    // read as 12 past the blanks and up to the x, and since 12 is in range the box keeps the text
    // as typed.
    for (const Case& c :
        {Case{"abc", "1", 1}, Case{"  12x", "  12x", 12}, Case{"70000", "65535", 65535}, Case{"-5", "1", 1}}) {
        SCOPED_TRACE(c.typed);
        // The file is removed before each call, so what is loaded below can only have been written
        // by this one.
        std::remove(paths.macroFile.c_str());
        editRepeat->setText(c.typed);
        page->ApplyRepeatCount();
        EXPECT_EQ(editRepeat->text().toStdString(), c.shown);
        EXPECT_EQ(GetMacroRepeatCount(program.macros.Copy(1)), c.stored);
        // The whole table is in Macro.dat.
        MacroTable saved;
        saved.Load(program.ports, paths.macroFile);
        ASSERT_EQ(saved.Count(), 3);
        EXPECT_EQ(GetMacroRepeatCount(saved.Record(1)), c.stored);
        // ApplyRepeatCount works on the current macro, so the next round again starts from macro
        // 1, whose count is checked.
        program.macros.SetCurrent(1);
    }
    // Neither a correction nor a successful save shows a message.
    EXPECT_TRUE(m_ui.Messages().empty());
}

// The mode decides what the box shows, and the stored count lives on behind it.
TEST_F(AdvancedPageTest, RepeatModeSwitchesTheBox)
{
    MakeMacros(kThree);
    // The count is stored while the mode is still 0. The box shows a disabled 1 until the mode is
    // switched, then the 5, and then 1 again.
    program.macros.SetRepeatCount(0, 5);
    program.macros.SetCurrent(0);
    page->RefillMacroList();
    EXPECT_EQ(editRepeat->text(), "1");
    EXPECT_FALSE(editRepeat->isEnabled());

    page->ToggleRepeatMode();
    EXPECT_EQ(program.macros.Copy(0).byRepeatMode, 1);
    EXPECT_EQ(editRepeat->text(), "5");
    EXPECT_TRUE(editRepeat->isEnabled());

    page->ToggleRepeatMode();
    EXPECT_EQ(editRepeat->text(), "1");
    EXPECT_FALSE(editRepeat->isEnabled());
}

// Macro.dat holds the table after every change the user completes, so that
// nothing recorded or edited waits for a save that may never come.
TEST_F(AdvancedPageTest, EveryCompletedChangeIsInMacroDatAtOnce)
{
    MakeMacros(kThree);
    page->RefillMacroList();
    // Keyboard focus goes to widgets of the active window, and the steps below send keys and open
    // an in-place editor.
    QApplication::setActiveWindow(window.get());
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The steps build on one another: the first adds macro 3, the following ones change it and the
    // last deletes it, so their order cannot be changed. An ASSERT inside a step leaves that
    // step's lambda only; the loop below goes on to compare the file.
    const Step steps[] = {
        {"add",
            [&] {
                editName->setText("four");
                page->AddMacro();
            }},
        {"recording stopped",
            [&] {
                page->ToggleRecording();
                // A tap is a press and a release, which makes the two events checked after the
                // stop.
                Tap(Qt::Key_A, 0x61, 38, "a");  // keysym and X key code of a
                page->ToggleRecording();
                ASSERT_EQ(program.macros.Copy(3).byEventCount, 2);
            }},
        {"event inserted",
            [&] {
                // Row 0 is event 0, so the new press becomes event 1 and the count goes from 2 to
                // 3.
                dialogs.menuAnswer = MenuCommand::LeftPressAfter;
                page->OpenEventContextMenu(EventLinePoint(0));
                ASSERT_EQ(program.macros.Copy(3).byEventCount, 3);
            }},
        {"event deleted",
            [&] {
                // Deletes event 0; the inserted press and the release of A remain.
                dialogs.menuAnswer = MenuCommand::DeleteEvent;
                page->OpenEventContextMenu(EventLinePoint(0));
                ASSERT_EQ(program.macros.Copy(3).byEventCount, 2);
            }},
        {"delay edited",
            [&] {
                // Row 1 is the delay of event 0. Return closes the editor and stores 321 in
                // awDelay[0].
                dialogs.menuAnswer = MenuCommand::ModifyDelay;
                page->OpenEventContextMenu(EventLinePoint(1));
                ASSERT_TRUE(listEvents->IsEditing());
                listEvents->Editor()->setText("321");
                QTest::keyClick(listEvents->Editor(), Qt::Key_Return);
                ASSERT_EQ(program.macros.Copy(3).awDelay[0], 321);
            }},
        {"repeat mode", [&] { page->ToggleRepeatMode(); }},
        {"repeat count",
            [&] {
                editRepeat->setText("9");
                page->ApplyRepeatCount();
            }},
        {"macro deleted", [&] { page->DeleteMacro(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Without this the file written by the step before could pass for this step's save.
        std::remove(paths.macroFile.c_str());
        step.act();
        MacroTable saved;
        saved.Load(program.ports, paths.macroFile);
        // The count is compared first because the loop indexes both tables by it. The records are
        // then compared in encoded form, which covers what is stored for a macro and not just the
        // field the step changed.
        ASSERT_EQ(saved.Count(), program.macros.Count());
        for (int i = 0; i < saved.Count(); ++i)
            EXPECT_EQ(EncodeMacroRecord(saved.Record(i)), EncodeMacroRecord(program.macros.Record(i))) << i;
    }
    // Three at the start, one added and one deleted.
    EXPECT_EQ(program.macros.Count(), 3);
    EXPECT_TRUE(m_ui.Messages().empty());
}

// While a recording runs, its macro has lost its old events and does not
// hold the new ones yet: the file keeps the table as it was until the stop
// (or the end of the program) saves everything.
TEST_F(AdvancedPageTest, ChangesWhileRecordingAreSavedWhenItStops)
{
    MakeMacros(kThree);
    // The page saves nothing by itself before the recording starts, so a first file is written
    // here to have bytes to compare with.
    ASSERT_TRUE(program.macros.Save(program.ports, paths.macroFile));
    const auto before = ReadWholeFile(RealFileSystem(), paths.macroFile);
    page->RefillMacroList();
    QApplication::setActiveWindow(window.get());
    // Makes sure the recording goes to macro 2, whose two new events are looked for at the end.
    ASSERT_EQ(Selected(listMacros), 2);
    page->ToggleRecording();
    Tap(Qt::Key_A, 0x61, 38, "a");  // keysym and X key code of a
    // The list moves to macro 0 while the recording still belongs to macro 2, so the mode switched
    // next is macro 0's. The file must show neither change yet.
    listMacros->setCurrentRow(0);
    page->ToggleRepeatMode();
    EXPECT_EQ(ReadWholeFile(RealFileSystem(), paths.macroFile), before);

    // One save at the stop brings both: the recorded events of macro 2 and the changed mode of
    // macro 0.
    page->StopRecording();
    EXPECT_FALSE(program.recorder.recording);
    MacroTable saved;
    saved.Load(program.ports, paths.macroFile);
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.Record(2).byEventCount, 2);
    EXPECT_EQ(saved.Record(0).byRepeatMode, 1);
}

// Deleting a macro that buttons play asks first, naming them; the buttons of
// the macros after it follow them down one slot, on screen, in config.ini
// and in the driver.
TEST_F(AdvancedPageTest, DeletingAMacroThatButtonsPlayAsksAndKeepsTheOtherButtons)
{
    MakeMacros(kThree);
    program.profile.number = 1;
    // The index is the button's number. Codes from 41 up play macros by slot: 41 is slot 0 and 43
    // is slot 2, so button 2 plays "one" and button 3 plays "three".
    program.profile.buttonFunctions = {0, 1, 41, 43, 5, 4, 6};
    ASSERT_TRUE(SaveProfile(program.profile, program.ports, paths.configPath, 1));
    // Profile 3 is in the file only and not the loaded one, so both the question and the change
    // have to reach the profiles stored in config.ini.
    ASSERT_TRUE(WriteIniString(RealFileSystem(), paths.configPath, "Config3", "K4", "41"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), paths.configPath, "Config3", "K5", "41"));
    // The applied profile is a separate copy, so the button codes have to be corrected there too.
    program.applied.Update([](AppliedProfile& a) { a.buttonFunctions = {0, 1, 41, 43, 5, 4, 6}; });
    program.macros.SetCurrent(0);
    page->RefillMacroList();
    const std::vector<std::string>& asked = dialogs.deleteQuestions;
    // A reference, so that the answer can be changed between two deletions. It starts as a
    // refusal.
    bool& answer = dialogs.deleteAnswer;

    page->DeleteMacro();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
        "宏“one”由这些按键播放：\n配置 1：按键 2\n配置 3：按键 4、按键 5\n"
        "删除后它们改为“无功能”，其它宏的按键不变。\n是否删除？");
    EXPECT_EQ(program.macros.Count(), 3) << "cancelled";
    EXPECT_EQ(Lines(listMacros), (std::vector<std::string>{"one", "two", "three"}));
    // A refused deletion does not write the macro file either.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(paths.macroFile)));

    answer = true;
    page->DeleteMacro();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Lines(listMacros), (std::vector<std::string>{"two", "three"}));
    // Button 2 loses its macro and gets "no function". Button 3 goes from 43 to 42 because "three"
    // moves from slot 2 to slot 1. The codes 1, 5, 4 and 6 play no macro and stay.
    const std::array<int32_t, BUTTON_COUNT + 1> kept = {0, 1, FUNC_NO_FUNCTION, 42, 5, 4, 6};
    EXPECT_EQ(program.profile.buttonFunctions, kept);
    EXPECT_EQ(program.applied.Get()->buttonFunctions, kept);
    Profile stored;
    // Reads the profile back from the file, so that the saved codes are compared and not those in
    // memory.
    LoadProfile(stored, program.ports, paths.configPath, 1, 0);
    EXPECT_EQ(stored.buttonFunctions, kept);
    EXPECT_EQ(ReadIniString(RealFileSystem(), paths.configPath, "Config3", "K4"), "27");

    // A macro no button plays goes without a question; "three" moves down
    // again, and its buttons with it.
    listMacros->setCurrentRow(0);
    // "two" is in slot 0 now and no button has code 41, so no question is asked. "three" moves to
    // slot 0, and button 3 goes from 42 to 41.
    page->DeleteMacro();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(program.profile.buttonFunctions[3], 41);
    EXPECT_EQ(program.applied.Get()->buttonFunctions[3], 41);
    EXPECT_TRUE(m_ui.Messages().empty());
}

// ---------------------------------------------------------------- context menu

TEST_F(AdvancedPageTest, AddAfterADelayLineInsertsBehindItsEvent)
{
    // Four events give rows 0 to 6, with the events on the even rows.
    MakeMacros({{u"m", {kPressA, kPressB, kReleaseB, kReleaseA}}});
    program.macros.SetCurrent(0);
    page->RefillMacroList();

    dialogs.menuAnswer = MenuCommand::LeftPressAfter;
    // Row 3 is the delay of event 1 (3 / 2 = 1), so "after" means behind event 1 and the new event
    // becomes event 2.
    page->OpenEventContextMenu(EventLinePoint(3));
    ASSERT_EQ(dialogs.menusAt.size(), 1u);
    EXPECT_EQ(program.macroEdit.contextEvent, 1);

    const MacroRecord r = program.macros.Copy(0);
    ASSERT_EQ(r.byEventCount, 5);
    EXPECT_EQ(r.aEvent[2].byKey, MACRO_KEY_LBUTTON);
    EXPECT_EQ(r.aEvent[2].byAction, MACRO_ACTION_PRESS);
    // An inserted event gets a delay of 30.
    EXPECT_EQ(r.awDelay[2], 30);
    EXPECT_EQ(r.aEvent[3].byKey, 0x42);  // old event 2 moved down
    EXPECT_EQ(Lines(listEvents)[4], "[↓]鼠标左键");
    // The selection moves down two rows with the insertion, from 3 to 5, the delay line of the new
    // event.
    EXPECT_EQ(Selected(listEvents), 5);
}

TEST_F(AdvancedPageTest, DeleteTheOnlyEvent)
{
    MakeMacros({{u"m", {kPressA}}});
    page->RefillMacroList();
    dialogs.menuAnswer = MenuCommand::DeleteEvent;
    page->OpenEventContextMenu(EventLinePoint(0));
    EXPECT_EQ(program.macros.Copy(0).byEventCount, 0);
    EXPECT_EQ(listEvents->count(), 0);
    // The row is 0 and not -1 although the list has no line left.
    EXPECT_EQ(program.macroEdit.eventRow, 0);
}

TEST_F(AdvancedPageTest, AddBeforeIntoAnEmptyList)
{
    MakeMacros({{u"empty", {}}});
    page->RefillMacroList();
    ASSERT_EQ(listEvents->count(), 0);
    dialogs.menuAnswer = MenuCommand::RightReleaseBefore;
    // No line stands at row 0, yet the menu has to open; otherwise it could not give a macro its
    // first event.
    page->OpenEventContextMenu(EventLinePoint(0));
    ASSERT_EQ(dialogs.menusAt.size(), 1u);
    const MacroRecord r = program.macros.Copy(0);
    ASSERT_EQ(r.byEventCount, 1);
    EXPECT_EQ(r.aEvent[0].byKey, MACRO_KEY_RBUTTON);
    EXPECT_EQ(r.aEvent[0].byAction, MACRO_ACTION_RELEASE);
    // The delay is stored although the list does not show it: the last event has no delay line.
    EXPECT_EQ(r.awDelay[0], 30);
    EXPECT_EQ(Lines(listEvents), (std::vector<std::string>{"[↑]鼠标右键"}));
}

TEST_F(AdvancedPageTest, NoMenuBelowTheLastLineOrOutsideTheList)
{
    MakeMacros({{u"m", {kPressA, kReleaseA}}});
    page->RefillMacroList();
    // This answer would delete an event if a menu came up, so the event count at the end also
    // shows that no command ran.
    dialogs.menuAnswer = MenuCommand::DeleteEvent;

    // Two events fill rows 0 to 2. Row 5 is still taken down in eventRow, but with no line there
    // the selection is cleared and no menu opens.
    page->OpenEventContextMenu(EventLinePoint(5));
    EXPECT_TRUE(dialogs.menusAt.empty());
    EXPECT_EQ(program.macroEdit.eventRow, 5);
    EXPECT_EQ(Selected(listEvents), -1);
    EXPECT_EQ(program.macroEdit.contextRowCount, 3);

    // Outside the list only the selection moves.
    page->OpenEventContextMenu(listMacros->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(dialogs.menusAt.empty());
    EXPECT_EQ(program.macros.Copy(0).byEventCount, 2);
}

TEST_F(AdvancedPageTest, ARowCountsFromTheTopLineOfAScrolledList)
{
    std::vector<MacroEvent> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(i % 2 ? kReleaseA : kPressA);
    // 40 events give 79 lines, enough for the list to scroll.
    MakeMacros({{u"long", many}});
    // The refill selects this row; with row 0 the list stays at its top until the test scrolls it.
    program.macroEdit.eventRow = 0;
    page->RefillMacroList();
    QApplication::processEvents();  // the list lays its lines out
    listEvents->verticalScrollBar()->setValue(10);
    // A scroll bar clamps the value to its range, so this fails if the lines have not been laid
    // out by now.
    ASSERT_EQ(listEvents->verticalScrollBar()->value(), 10);

    // The menu closes without a choice, so the values noted when it opened are still there to be
    // checked.
    dialogs.menuAnswer = MenuCommand::None;
    page->OpenEventContextMenu(EventLinePoint(2));  // third visible line
    EXPECT_EQ(program.macroEdit.eventScrollPos, 10);
    EXPECT_EQ(program.macroEdit.eventRow, 12);
    EXPECT_EQ(program.macroEdit.contextSelection, 12);
    EXPECT_EQ(program.macroEdit.contextEvent, 6);
}

TEST_F(AdvancedPageTest, AFullMacroSaysOverflow)
{
    MakeMacros({{u"full", {}}});
    // The macro is filled through the table, each event put behind the last one, up to the limit
    // at which an insertion through the menu is refused.
    for (int k = 0; k < MACRO_INSERT_LIMIT; ++k)
        ASSERT_TRUE(program.macros.InsertEvent(0, k, 0x41, MACRO_ACTION_PRESS));
    page->RefillMacroList();
    const int row = program.macroEdit.eventRow;
    dialogs.menuAnswer = MenuCommand::MiddlePressBefore;
    page->OpenEventContextMenu(EventLinePoint(0));
    // The refusal is a message, and the macro keeps its event count.
    EXPECT_EQ(m_ui.Messages(), (std::vector<std::string>{"Overflow!!!"}));
    EXPECT_EQ(program.macros.Copy(0).byEventCount, MACRO_INSERT_LIMIT);
    EXPECT_EQ(program.macroEdit.eventRow, 0);
    (void)row;
}

TEST_F(AdvancedPageTest, ModifyDelayOnlyOnADelayLineAndTheTypedValueIsStored)
{
    MakeMacros({{u"m", {kPressA, kReleaseA, kPressB}}});
    page->RefillMacroList();
    QApplication::setActiveWindow(window.get());

    dialogs.menuAnswer = MenuCommand::ModifyDelay;
    // Row 2 is event 1 and has no delay to edit, so the command does nothing.
    page->OpenEventContextMenu(EventLinePoint(2));
    EXPECT_FALSE(listEvents->IsEditing());

    page->OpenEventContextMenu(EventLinePoint(1));
    ASSERT_TRUE(listEvents->IsEditing());
    // The editor remembers the row it was opened on, and the delay to store follows from it: row 1
    // is awDelay[0].
    EXPECT_EQ(listEvents->EditItem(), 1);
    listEvents->Editor()->setText("250");
    QTest::keyClick(listEvents->Editor(), Qt::Key_Return);
    EXPECT_FALSE(listEvents->IsEditing());

    EXPECT_EQ(program.macros.Copy(0).awDelay[0], 250);
    // The delay next to it is as it was: the fixture gives these events delays of 100 and 200.
    EXPECT_EQ(program.macros.Copy(0).awDelay[1], 200);
    // The line is built anew from the number, with the indent and the unit that were not typed.
    EXPECT_EQ(listEvents->item(1)->text(), "    250ms");
    EXPECT_EQ(Selected(listEvents), 1);

    // Escape keeps the delay as it was.
    page->OpenEventContextMenu(EventLinePoint(3));
    ASSERT_TRUE(listEvents->IsEditing());
    listEvents->Editor()->setText("9");
    // Row 3 holds awDelay[1]. Escape drops the typed 9, in the table and in the line.
    QTest::keyClick(listEvents->Editor(), Qt::Key_Escape);
    EXPECT_EQ(program.macros.Copy(0).awDelay[1], 200);
    EXPECT_EQ(listEvents->item(3)->text(), "    200ms");
}

// The event list can open its in-place editor by itself; the page takes a typed value just from an
// edit that its own delay command has started.
TEST_F(AdvancedPageTest, AnEditOpenedWithCtrlAIsNotApplied)
{
    MakeMacros({{u"m", {kPressA, kReleaseA}}});
    page->RefillMacroList();
    QApplication::setActiveWindow(window.get());
    listEvents->setCurrentRow(1);
    // 1 is the character that Ctrl+A gives. It opens the editor on the current row without the
    // menu command.
    listEvents->TypeCharacter(1);
    ASSERT_TRUE(listEvents->IsEditing());
    listEvents->Editor()->setText("777");
    QTest::keyClick(listEvents->Editor(), Qt::Key_Return);
    // Return closes this editor like the other, but the 777 is dropped and both the table and the
    // line keep 100.
    EXPECT_EQ(program.macros.Copy(0).awDelay[0], 100);
    EXPECT_EQ(listEvents->item(1)->text(), "    100ms");
}

TEST_F(AdvancedPageTest, EditingCommandsDoNothingWhileRecording)
{
    MakeMacros({{u"m", {kPressA, kReleaseA}}});
    page->RefillMacroList();
    program.recorder.recording = true;
    // One command of each kind: insert before, insert after, delete and edit a delay.
    for (MenuCommand id : {MenuCommand::LeftPressBefore, MenuCommand::MiddleReleaseAfter, MenuCommand::DeleteEvent,
             MenuCommand::ModifyDelay}) {
        SCOPED_TRACE(static_cast<int>(id));
        // The command is run directly, past the menu, so the refusal has to come from the command
        // itself.
        page->RunMenuCommand(id);
        EXPECT_EQ(program.macros.Copy(0).byEventCount, 2);
        EXPECT_FALSE(listEvents->IsEditing());
    }
}

// The window's filter: a right-button release anywhere in the window, on the
// advanced page and not while recording.
TEST_F(AdvancedPageTest, RightButtonReleaseAtTheWindowOpensTheMenu)
{
    MakeMacros({{u"m", {kPressA, kReleaseA}}});
    page->RefillMacroList();
    // Sends the release to the native window object, where a real one arrives, so that it passes
    // the window's filter. The event carries both the position in the window and the one on the
    // screen, so the first is worked out from the second.
    auto release = [&](QPoint global) {
        const QPoint local = window->mapFromGlobal(global);
        QMouseEvent e(
            QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &e);
    };
    release(EventLinePoint(0));
    EXPECT_EQ(dialogs.menusAt.size(), 1u);

    // The two conditions are tried one at a time: first recording on the right page, then no
    // recording but page 0. The menu count stays at 1 through both.
    program.recorder.recording = true;
    release(EventLinePoint(0));
    program.recorder.recording = false;
    program.animations.page = 0;
    release(EventLinePoint(0));
    EXPECT_EQ(dialogs.menusAt.size(), 1u);
}

}  // namespace
