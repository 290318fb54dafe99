/*
 * Drives the two-level function picker with simulated pointer and key input and checks its
 * placement, hover looks, choices and closing. OpenPicker() takes a label entry, and entry minus
 * 16 is the button whose function changes, so entry 18 edits button 2. First-level rows such as 2,
 * 3 and 6 assign their own number, while rows 7 to 10 are groups that open a second level with
 * codes of its own. The tests share the fixture's profile, picker state, macro list and window
 * pointers, and by default a button holds the function of its own number. Closed levels are hidden
 * first and freed later, so checks for freed windows come after Settle().
 */
#include "dialog_fixture.h"
#include "support/image_files.h"

#include <QFile>

#include <functional>

namespace {

using PickerDialogTest = DialogTest;

// The expected size is ten rows plus one extra pixel in height, and the window mask has to cover
// exactly that same rectangle.
TEST_F(PickerDialogTest, OpensUnderTheLabelWithTheMaskSize)
{
    PickerLevel* menu = OpenPicker(20);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->windowTitle(), "MainMenuDlg");
    EXPECT_EQ(menu->geometry().topLeft(), QPoint(500, 400));
    EXPECT_EQ(menu->Size(), (PickerSize{kWidth, kRow, 10 * kRow + 1}));
    EXPECT_EQ(menu->mask(), QRegion(0, 0, kWidth, 10 * kRow + 1));
    // This is read before the pointer has moved, so 255 is the hover value while no row is
    // hovered; real rows count from 1.
    EXPECT_EQ(picker.menuHover, 255);
    EXPECT_EQ(menu->SubMenu(), nullptr);
}

// A second level is placed so that its last row lines up with its group row: its top is 400 +
// (group - rows) * kRow. Group 7 with 8 rows starts one row above the first level, group 8 with 6
// rows starts two rows below its top, and group 10 with 10 rows starts level with it.
TEST_F(PickerDialogTest, GroupRowsOpenTheirSecondLevelBeside)
{
    PickerLevel* menu = OpenPicker(18);
    Move(menu, RowPoint(7));
    PickerSubLevel* sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->Rows(), 8);
    EXPECT_EQ(picker.subMenuRows, 8);
    EXPECT_TRUE(picker.subMenuOpen);
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(500 + kWidth, 400 - kRow)) << "one row above the first level";
    EXPECT_EQ(sub->mask(), QRegion(0, 0, kWidth, 8 * kRow + 1));

    // The pointer moving inside row 7 keeps the same second level.
    Move(menu, RowPoint(7) + QPoint(20, 5));
    EXPECT_EQ(menu->SubMenu(), sub);

    // A QPointer turns null when its object is destroyed, so it can tell a freed level from one
    // that is merely hidden; a raw pointer could not be checked after the switch to row 8.
    QPointer<PickerSubLevel> old = sub;
    Move(menu, RowPoint(8));
    Settle();
    EXPECT_TRUE(old.isNull()) << "the row-7 level is gone";
    sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Rows(), 6);
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(500 + kWidth, 400 + 2 * kRow)) << "two rows below the top";

    Move(menu, RowPoint(10));
    // No Settle() is needed here: the level for the new group is in place as soon as the move has
    // been handled, and only the freeing of the old one is deferred.
    ASSERT_NE(menu->SubMenu(), nullptr);
    EXPECT_EQ(menu->SubMenu()->Rows(), 10);
    EXPECT_EQ(menu->SubMenu()->geometry().top(), 400);

    Move(menu, RowPoint(3));
    Settle();
    EXPECT_EQ(menu->SubMenu(), nullptr) << "another row: no second level";
    EXPECT_FALSE(picker.subMenuOpen);
}

// The macro group has one row per macro, so its place depends on the count. Three macros give a
// top of 400 + (9 - 3) * kRow, and an empty macro list must open no second level at all.
TEST_F(PickerDialogTest, MacroGroupListsTheMacrosEndingAtRowNine)
{
    macros.Add(u"one");
    macros.Add(u"two");
    macros.Add(u"three");
    PickerLevel* menu = OpenPicker(18);
    Move(menu, RowPoint(9));
    PickerSubLevel* sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Rows(), 3);
    EXPECT_EQ(sub->geometry().top(), 400 + 6 * kRow);
    EXPECT_EQ(sub->geometry().top() + 3 * kRow, 400 + 9 * kRow) << "ends at the bottom of row 9";

    // The picker is closed before the macros go, so the empty list is seen by a newly opened
    // picker and not by a level built for three rows.
    ClosePickerWindows(windows);
    Settle();
    // Deleting index 0 until the count is zero works because the remaining macros move down; an
    // index counting upwards would skip some.
    while (macros.Count() > 0)
        macros.Delete(0);
    menu = OpenPicker(18);
    Move(menu, RowPoint(9));
    EXPECT_EQ(menu->SubMenu(), nullptr) << "no macros, no second level";
}

// Covers both kinds of first-level row. Clicking group row 7 must leave button 4 at its own
// function 4 with the picker open, while clicking row 2 assigns 2 and closes it.
TEST_F(PickerDialogTest, FirstLevelChoiceAssignsAndCloses)
{
    PickerLevel* menu = OpenPicker(20);  // button 4
    QPointer<PickerLevel> guard = menu;
    Click(menu, RowPoint(7));
    EXPECT_EQ(profile.buttonFunctions[4], 4) << "a group row chooses nothing";
    EXPECT_TRUE(menu->isVisible());

    Click(menu, RowPoint(2));
    EXPECT_EQ(profile.buttonFunctions[4], 2);
    // The window has to be hidden as soon as the click returns, but it is only expected to be
    // freed after Settle(), which is why the two checks are apart.
    EXPECT_FALSE(menu->isVisible());
    Settle();
    EXPECT_TRUE(guard.isNull()) << "the picker is freed";
    EXPECT_TRUE(windows.menu.isNull());
}

// Codes follow the group and the row: group 7 gives 10 + row, group 8 gives 20 + row, group 9
// (macros) 40 + row and group 10 gives 30 + row. So group 10 row 3 is 33 and group 9 row 2 is 42.
// The second case needs the two macros added first.
TEST_F(PickerDialogTest, SecondLevelChoicesAssignTheirCodes)
{
    macros.Add(u"m1");
    macros.Add(u"m2");
    struct Case {
        int entry, group, row, button, code;
    } cases[] = {
        {18, 10, 3, 2, 33},
        {18, 9, 2, 2, 42},
        {21, 7, 8, 5, 18},
        {19, 8, 6, 3, 26},
    };
    for (const Case& c : cases) {
        PickerLevel* menu = OpenPicker(c.entry);
        QPointer<PickerLevel> guard = menu;
        Move(menu, RowPoint(c.group));
        PickerSubLevel* sub = menu->SubMenu();
        ASSERT_NE(sub, nullptr) << c.group;
        Click(sub, RowPoint(c.row));
        EXPECT_EQ(profile.buttonFunctions[static_cast<size_t>(c.button)], c.code) << c.group << "/" << c.row;
        EXPECT_EQ(picker.lastSubMenuCode, c.code);
        EXPECT_FALSE(menu->isVisible()) << "both levels close";
        Settle();
        EXPECT_TRUE(guard.isNull());
        EXPECT_TRUE(windows.subMenu.isNull()) << "no stale second level";
        // Puts the button's own function back, because the first two cases both edit button 2 and
        // the second would otherwise start from code 33.
        profile.buttonFunctions[static_cast<size_t>(c.button)] = c.button;
    }
}

// Function 1 is the primary click and must stay on some button. Button 1 is its only holder, so
// giving it group 10 row 6, code 36, passes function 1 on to button 2.
TEST_F(PickerDialogTest, TheLastPrimaryClickMovesToTheNextButton)
{
    PickerLevel* menu = OpenPicker(17);  // button 1, the only code 1
    Move(menu, RowPoint(10));
    Click(menu->SubMenu(), RowPoint(6));
    EXPECT_EQ(profile.buttonFunctions[1], 36);
    EXPECT_EQ(profile.buttonFunctions[2], 1);
}

// A release chooses the row that pointer movement has hovered, not the one beneath the release
// itself. The second level has seen no move here, so releasing on row 2 must not assign code 12.
// Press() and Release() are called directly because Click() on an unvisited second level does
// choose.
TEST_F(PickerDialogTest, ReleaseOnTheSecondLevelBeforeReachingARowDoesNothing)
{
    PickerLevel* menu = OpenPicker(18);
    Move(menu, RowPoint(7));
    PickerSubLevel* sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    Press(sub, RowPoint(2));
    Release(sub, RowPoint(2));
    EXPECT_EQ(profile.buttonFunctions[2], 2);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(picker.lastSubMenuCode, 0);
}

TEST_F(PickerDialogTest, PressOnTheFirstLevelAndReleaseOnTheSecond)
{
    PickerLevel* menu = OpenPicker(18);
    Move(menu, RowPoint(7));
    PickerSubLevel* sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    Press(menu, RowPoint(7));
    // Qt keeps delivering to the first level while the button is held.
    const QPoint overSubRow2 = RowPoint(2) + QPoint(kWidth, -kRow);
    // The point is in first-level coordinates. The level of group 7 lies one width to the right
    // and one row higher, so its row 2 is found at RowPoint(2) shifted by (kWidth, -kRow), beside
    // row 1 of the first level.
    Drag(menu, overSubRow2);
    EXPECT_EQ(menu->SubMenu(), sub) << "leaving the first level keeps its group";
    EXPECT_EQ(sub->HoverRow(), 2);
    Release(menu, overSubRow2);
    // Row 2 of group 7 is code 12, so the release sent to the first level was carried over to the
    // second.
    EXPECT_EQ(profile.buttonFunctions[2], 12);
    EXPECT_FALSE(menu->isVisible());
}

// A row is hovered first in each half, so there is something to choose: code 34 in the second
// level, then function 3 in the first. Dragging outside before the release has to cancel that
// choice and leave both the function and the window as they were.
TEST_F(PickerDialogTest, ReleaseOutsideBothLevelsChoosesNothing)
{
    PickerLevel* menu = OpenPicker(18);
    Move(menu, RowPoint(10));
    PickerSubLevel* sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    Move(sub, RowPoint(4));
    Press(sub, RowPoint(4));
    // This x lies 40 pixels past the right edge of the second level, so neither level is under the
    // pointer.
    Drag(sub, QPoint(kWidth + 40, 50));
    Release(sub, QPoint(kWidth + 40, 50));
    EXPECT_EQ(profile.buttonFunctions[2], 2);
    EXPECT_TRUE(sub->isVisible());
    Move(menu, RowPoint(3));
    Press(menu, RowPoint(3));
    // A negative x is to the left of the first level, on the side where no second level opens.
    Drag(menu, QPoint(-30, 20));
    Release(menu, QPoint(-30, 20));
    EXPECT_EQ(profile.buttonFunctions[2], 2);
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(PickerDialogTest, HoverAndPressedLooksFollowThePointer)
{
    PickerLevel* menu = OpenPicker(18);
    // Samples a point three pixels in from the left and top edges of a row, so row 2 is read at y
    // = kRow + 3. That close to the corner the row's background is read and not its label.
    const auto pixel = [&](const QImage& img, int row) { return img.pixelColor(3, (row - 1) * kRow + 3); };
    QImage img = menu->Render();
    EXPECT_TRUE(Near(pixel(img, 2), kFace));

    Move(menu, RowPoint(2));
    img = menu->Render();
    EXPECT_TRUE(Near(pixel(img, 2), kOver));
    EXPECT_TRUE(Near(pixel(img, 3), kFace));
    Press(menu, RowPoint(2));
    EXPECT_TRUE(Near(pixel(menu->Render(), 2), kDown));

    // Every label is white, the hovered row's too: its teal look marks it,
    // and red would not read on the teal.
    const auto hasText = [&](const QImage& im, int row, auto test) {
        // Scans from one pixel below the row's top line to the last line before the next row, so
        // pixels on the boundary between rows cannot count for the wrong one.
        for (int y = (row - 1) * kRow + 1; y < row * kRow; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (test(im.pixelColor(x, y)))
                    return true;
        return false;
    };
    const auto red = [](QColor c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; };
    const auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    Release(menu, RowPoint(8));  // moved off row 2 while pressed: row 8 chooses nothing
    Move(menu, RowPoint(4));
    img = menu->Render();
    EXPECT_FALSE(hasText(img, 4, red));
    EXPECT_TRUE(hasText(img, 4, white));
    EXPECT_TRUE(hasText(img, 5, white));
    EXPECT_FALSE(hasText(img, 5, red));

    Move(menu, RowPoint(10));
    PickerSubLevel* sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    Move(sub, RowPoint(3));
    EXPECT_EQ(sub->HoverRow(), 3);
    EXPECT_TRUE(Near(sub->Render().pixelColor(3, 2 * kRow + 3), kOver));
    // The first level keeps its hover on group 10 while the pointer is in the second level; were
    // it cleared, the group would lose its highlight and its open level.
    EXPECT_EQ(picker.menuHover, 10) << "moving into the second level keeps the group";
}

// The mark must appear on exactly one row of a level. For a code inside a group the first level
// marks the group row and the second level marks the entry: code 33 marks row 10, then row 3.
TEST_F(PickerDialogTest, TheButtonsCurrentFunctionIsMarkedInBothLevels)
{
    macros.Add(u"m1");
    macros.Add(u"m2");
    const auto accentIn = [](const QImage& im, int row) {
        for (int y = (row - 1) * kRow + 1; y < row * kRow; ++y)
            for (int x = 0; x < im.width(); ++x) {
                const QColor c = im.pixelColor(x, y);
                // Accepts a light blue with little red in it, and one such pixel is enough to
                // count the row as marked.
                if (c.red() < 80 && c.green() > 150 && c.blue() > 200)
                    return true;
            }
        return false;
    };
    struct Case {
        // A group of 0 means the function sits on the first level, so the second-level part is
        // skipped and subRow is unused.
        int entry, code, menuRow, group, subRow;
    } cases[] = {
        {18, 2, 2, 0, 0},     // a first-level function
        {18, 33, 10, 10, 3},  // in a group: the group row and its row in the second level
        {19, 42, 9, 9, 2},    // the second macro
        {21, 18, 7, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        profile.buttonFunctions[static_cast<size_t>(c.entry - 16)] = c.code;
        PickerLevel* menu = OpenPicker(c.entry);
        const QImage img = menu->Render();
        // Comparing each row with the expected one also catches a mark on a wrong row, not only a
        // missing one.
        for (int r = 1; r <= kMenuRowCount; ++r)
            EXPECT_EQ(accentIn(img, r), r == c.menuRow) << "first-level row " << r;
        if (c.group != 0) {
            Move(menu, RowPoint(c.group));
            PickerSubLevel* subLevel = menu->SubMenu();
            ASSERT_NE(subLevel, nullptr);
            const QImage subImg = subLevel->Render();
            // The 2 is the number of macros added above; it decides the row count for group 9.
            for (int r = 1; r <= SubMenuRowCount(c.group, 2); ++r)
                EXPECT_EQ(accentIn(subImg, r), r == c.subRow) << "second-level row " << r;
        }
        menu->close();
        Settle();
        profile.buttonFunctions[static_cast<size_t>(c.entry - 16)] = c.entry - 16;
    }
}

// Escape sent to the second level closes that level alone; the first stays visible until it gets
// an Escape of its own. Leaving this way keeps button 2 at function 2.
TEST_F(PickerDialogTest, EscapeClosesTheInnermostLevel)
{
    PickerLevel* menu = OpenPicker(18);
    Move(menu, RowPoint(8));
    ASSERT_NE(menu->SubMenu(), nullptr);
    Key(menu->SubMenu(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(menu->SubMenu(), nullptr);
    EXPECT_TRUE(menu->isVisible());
    Key(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(profile.buttonFunctions[2], 2);
}

// Only one picker may be open at a time. Opening one for button 4 while button 1's is still
// showing its second level has to free both old levels and make the shared window pointer refer to
// the new picker.
TEST_F(PickerDialogTest, OpeningAgainReplacesTheOpenPicker)
{
    QPointer<PickerLevel> first = OpenPicker(17);
    Move(first, RowPoint(7));
    QPointer<PickerSubLevel> firstSub = first->SubMenu();
    PickerLevel* second = OpenPicker(20);
    Settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(firstSub.isNull());
    EXPECT_EQ(windows.menu.data(), second);
    // A fresh picker shows the first row entered even when it is the row
    // last hovered in the one before.
    Move(second, RowPoint(7));
    EXPECT_NE(second->SubMenu(), nullptr);
}

// With the image files removed the row size is no longer kRow, so the points are computed from
// Size(). The list still has to open groups, show a hover and assign codes.
TEST_F(PickerDialogTest, MissingImagesLeaveAPlainWorkingList)
{
    for (const char* f : {kMenuImages.mask, kMenuImages.normal, kMenuImages.over, kMenuImages.down, kSubMenuImages.mask,
             kSubMenuImages.normal, kSubMenuImages.over, kSubMenuImages.down})
        QFile::remove(skinDir + f);
    PickerLevel* menu = OpenPicker(18);
    ASSERT_GT(menu->Size().rowHeight, 0);
    ASSERT_GT(menu->Size().width, 0);
    Move(menu, QPoint(10, menu->Size().rowHeight * 9 + 2));  // row 10
    PickerSubLevel* sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Rows(), 10);
    const QImage img = menu->Render();
    // Compares a point in row 1, which is not hovered, with the same spot in hovered row 10; the
    // two have to differ even without an over image.
    EXPECT_NE(img.pixelColor(2, 2), img.pixelColor(2, menu->Size().rowHeight * 9 + 2)) << "the hovered row still shows";
    // Half a row height down is the middle of row 1, which in group 10 is code 31.
    Click(sub, QPoint(10, sub->Size().rowHeight / 2));
    EXPECT_EQ(profile.buttonFunctions[2], 31);
}

TEST_F(PickerDialogTest, ImagesLargerThanASkinWindowCountAsMissing)
{
    // Headers that claim 12000 pixels a side: not decoded, and no window of
    // that size.
    const QByteArray huge = JpegClaiming(12000, 12000);
    ASSERT_FALSE(huge.isEmpty());
    // Only the mask and normal images are replaced. The picker must then fall back as it does for
    // absent files, with sizes in bounds and rows that still work.
    for (const char* f : {kMenuImages.mask, kMenuImages.normal, kSubMenuImages.mask, kSubMenuImages.normal}) {
        QFile file(skinDir + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(huge);
    }
    PickerLevel* menu = OpenPicker(18);
    EXPECT_LE(menu->Size().width, kMaxSkinImageSide);
    EXPECT_LE(menu->Size().height, kMaxSkinImageSide);
    EXPECT_LE(menu->width(), kMaxSkinImageSide);
    Move(menu, QPoint(10, menu->Size().rowHeight * 9 + 2));  // row 10
    PickerSubLevel* sub = menu->SubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_LE(sub->Size().height, kMaxSkinImageSide);
    Click(sub, QPoint(10, sub->Size().rowHeight / 2));
    EXPECT_EQ(profile.buttonFunctions[2], 31);
}

// Counts the paints of a window.
class PaintCount : public QObject {
public:
    // The widget does not take ownership of a filter, and Qt drops a filter that is destroyed, so
    // a counter on the stack may go out of scope before the widget does.
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event carry on to the widget; returning true would swallow the
        // paint being counted.
        return false;
    }
    int paints = 0;
};

// However the user closes the picker, both levels go and the owner's picker
// windows are empty; a choice repaints the owner at once (its label shows the
// new function), a close without one leaves the button as it was.
TEST_F(PickerDialogTest, EveryWayOfClosingClosesBothLevels)
{
    struct Case {
        const char* what;
        std::function<void(PickerLevel*)> close;
        // A value of 2 means nothing was chosen, since button 2 starts with function 2; the signal
        // and repaint checks below rely on that.
        int code;  // button 2's function afterwards
    } cases[] = {
        {"a first-level row clicked", [](PickerLevel* menu) { Click(menu, RowPoint(3)); }, 3},
        {"a second-level row clicked",
            [](PickerLevel* menu) {
                Move(menu, RowPoint(8));
                Click(menu->SubMenu(), RowPoint(1));
            },
            SubMenuCode(8, 1, SubMenuRowCount(8, 0))},
        {"Enter on a first-level row",
            [](PickerLevel* menu) {
                // Keys start on the row of button 2's function, row 2, so a single Down reaches
                // row 3.
                menu->StartWithKeys();
                Key(menu, Qt::Key_Down);
                Key(menu, Qt::Key_Return);
            },
            3},
        {"Enter in the second level",
            [](PickerLevel* menu) {
                // The pointer opens the group and Right then enters it on row 1, because function
                // 2 is not in this group. Down moves to row 2, whose code Enter assigns.
                Move(menu, RowPoint(8));
                Key(menu, Qt::Key_Right);
                Key(menu, Qt::Key_Down);
                Key(menu, Qt::Key_Return);
            },
            SubMenuCode(8, 2, SubMenuRowCount(8, 0))},
        {"Escape in each level",
            [](PickerLevel* menu) {
                Move(menu, RowPoint(8));
                Key(menu->SubMenu(), Qt::Key_Escape);
                Key(menu, Qt::Key_Escape);
            },
            2},
        {"the owner closes it", [this](PickerLevel*) { ClosePickerWindows(windows); }, 2},
    };
    for (const Case& c : cases) {
        PickerLevel* menu = OpenPicker(18);
        QPointer<PickerLevel> guard = menu;
        int chosen = 0;
        // The lambda holds a reference to a local of this pass, so the menu must be freed by
        // Settle() before the pass ends. A choice has to emit the signal exactly once, any other
        // close not at all.
        QObject::connect(menu, &PickerLevel::chosen, [&chosen] { ++chosen; });
        // Created after the picker has opened, so paints caused by opening are not counted, and
        // read before Settle(), so only a repaint made during the choice itself can satisfy the
        // check.
        PaintCount ownerPaints(owner.get());
        c.close(menu);
        EXPECT_EQ(profile.buttonFunctions[2], c.code) << c.what;
        EXPECT_EQ(chosen, c.code != 2 ? 1 : 0) << c.what;
        if (c.code != 2) {
            EXPECT_GT(ownerPaints.paints, 0) << c.what << ": the owner shows the choice at once";
        }
        Settle();
        EXPECT_TRUE(guard.isNull()) << c.what;
        EXPECT_TRUE(windows.menu.isNull()) << c.what;
        EXPECT_TRUE(windows.subMenu.isNull()) << c.what;
        EXPECT_FALSE(picker.subMenuOpen) << c.what;
        profile.buttonFunctions[2] = 2;
    }
    ClosePickerWindows(windows);  // closing a closed picker is harmless
}

}  // namespace

namespace {

// The picker walked with keys: opened by a key on the row of the button's
// function, Up and Down round the rows, Right into a group's second level and
// Left out of it, Enter (or Space) choosing as a release would.
TEST_F(PickerDialogTest, KeysWalkBothLevelsAndChoose)
{
    macros.Add(u"m1");
    macros.Add(u"m2");
    struct Case {
        const char* what;
        int entry;
        // Traced from the starting row: entry 17 goes 1, 2, 1, then wraps up to 10; Right enters
        // at row 1, Down gives row 2 and Space assigns 32. Entry 19 goes from 3 down to 7, opens
        // and closes that group, moves up to 6 and assigns it. Entry 20 goes from 4 down to 9 and
        // enters on the first macro, code 41.
        std::vector<int> keys;
        int button, code;  // the function the button has after the keys (code 0: the picker stays open)
    } cases[] = {
        {"Down from the current row 2 to row 3", 18, {Qt::Key_Down, Qt::Key_Return}, 2, 3},
        {"Up round from row 1 to the last group, Right, Down, Space", 17,
            {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space}, 1, 32},
        {"Enter on a group opens it; Left closes it again", 19,
            {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return, Qt::Key_Left, Qt::Key_Up,
                Qt::Key_Return},
            3, 6},
        {"the macro group starts on its first macro", 20,
            {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}, 4,
            41},
        {"Right on a plain row does nothing", 21, {Qt::Key_Right}, 5, 0},
    };
    for (const Case& c : cases) {
        if (c.entry == 17)
            profile.buttonFunctions[2] = 1;  // button 1 is then not the last primary click
        PickerLevel* menu = OpenPicker(c.entry);
        QPointer<PickerLevel> guard = menu;
        menu->StartWithKeys();
        // The keys go to the first level even while a second one is open, so the first level has
        // to pass them on to the inner one.
        for (int key : c.keys)
            Key(menu, key);
        if (c.code == 0) {
            EXPECT_TRUE(menu->isVisible()) << c.what;
            EXPECT_EQ(menu->SubMenu(), nullptr) << c.what;
            EXPECT_EQ(profile.buttonFunctions[static_cast<size_t>(c.button)], c.button) << c.what;
            menu->close();
        } else {
            EXPECT_EQ(profile.buttonFunctions[static_cast<size_t>(c.button)], c.code) << c.what;
            // The picker may already have been freed by now, so the guard is tested for null
            // before it is used.
            EXPECT_TRUE(guard.isNull() || !guard->isVisible()) << c.what << ": the picker closed";
        }
        Settle();
        // Restores the whole row of buttons and not only the edited one, since the entry 17 case
        // also changes button 2.
        for (int b = 1; b <= BUTTON_COUNT; ++b)
            profile.buttonFunctions[static_cast<size_t>(b)] = b;
    }
}

// Code 26 is row 6 of group 8. Opened by keys, the first level highlights row 8 without opening
// it, unlike a pointer hover; Right then opens the group directly on the row of the current
// function and not on row 1.
TEST_F(PickerDialogTest, KeysStartOnTheRowOfTheButtonsFunction)
{
    profile.buttonFunctions[3] = 26;  // in the second group
    PickerLevel* menu = OpenPicker(19);
    menu->StartWithKeys();
    EXPECT_EQ(picker.menuHover, 8);
    EXPECT_EQ(menu->SubMenu(), nullptr) << "a key on a group row opens nothing by itself";
    Key(menu, Qt::Key_Right);
    ASSERT_NE(menu->SubMenu(), nullptr);
    EXPECT_EQ(menu->SubMenu()->HoverRow(), SubMenuRowOfCode(8, 26, menu->SubMenu()->Rows()));
    Key(menu, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(menu->SubMenu(), nullptr) << "Escape still closes the inner level first";
    EXPECT_TRUE(menu->isVisible());
}

}  // namespace
