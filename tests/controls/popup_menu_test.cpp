/*
 * Checks PopupMenu from loading a menu tree to reporting the chosen command. The loaded tree is
 * flattened and compared with a full table of texts and commands, and a style sheet is followed
 * down to a nested sub-menu. Choose blocks while its menu is open, so key presses are queued on
 * timers before the call and run inside the menu's own event loop. A choice made through Choose
 * comes back as its return value, while one made in a menu shown with popup() arrives through
 * commandTriggered.
 */
#include "shell/controls/popup_menu.h"
#include "support/qt_app.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string text;
    std::optional<MenuCommand> command;
};

// The items of a menu and its sub-menus, depth first: their texts and their
// commands (none for an item that opens a sub-menu).
void Walk(const QMenu& menu, std::vector<Item>& items)
{
    for (const QAction* action : menu.actions()) {
        // The entry goes in before the recursion, so an item that opens a sub-menu stands directly
        // ahead of that sub-menu's items.
        items.push_back({action->text().toStdString(),
            action->menu() ? std::nullopt : std::optional(static_cast<MenuCommand>(action->data().toInt()))});
        if (action->menu())
            Walk(*action->menu(), items);
    }
}

TEST(MenuResources, TheEventListMenuComesWithItsTextsAndCommands)
{
    EnsureQtApp();
    // Trailing spaces belong to the texts, since the comparison below is exact.
    const std::vector<Item> expected = {
        {"选项前添加    ", std::nullopt},
        {"左键   ", std::nullopt},
        {"按下  ", MenuCommand::LeftPressBefore},
        {"释放", MenuCommand::LeftReleaseBefore},
        {"右键", std::nullopt},
        {"按下  ", MenuCommand::RightPressBefore},
        {"释放", MenuCommand::RightReleaseBefore},
        {"中键", std::nullopt},
        {"按下  ", MenuCommand::MiddlePressBefore},
        {"释放", MenuCommand::MiddleReleaseBefore},
        {"选项后添加 ", std::nullopt},
        {"左键   ", std::nullopt},
        {"按下  ", MenuCommand::LeftPressAfter},
        {"释放", MenuCommand::LeftReleaseAfter},
        {"右键", std::nullopt},
        {"按下  ", MenuCommand::RightPressAfter},
        {"释放", MenuCommand::RightReleaseAfter},
        {"中键", std::nullopt},
        {"按下  ", MenuCommand::MiddlePressAfter},
        {"释放", MenuCommand::MiddleReleaseAfter},
        {"修改延迟", MenuCommand::ModifyDelay},
        {"删除此项", MenuCommand::DeleteEvent},
    };
    PopupMenu menu;
    ASSERT_TRUE(menu.Load(EventListMenu()));
    ASSERT_NE(menu.SubMenu(0), nullptr);
    EXPECT_EQ(menu.SubMenu(1), nullptr);
    std::vector<Item> items;
    Walk(*menu.SubMenu(0), items);
    // Stops the test on a length mismatch, before the loop indexes both vectors.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].text) << i;
        EXPECT_EQ(items[i].command, expected[i].command) << i;
    }
}

TEST(MenuResources, AnEmptyTreeLoadsNothing)
{
    EnsureQtApp();
    PopupMenu menu;
    EXPECT_FALSE(menu.Load({}));
    EXPECT_EQ(menu.SubMenu(0), nullptr);
    // No steps are queued here: with nothing loaded, Choose must return at once and not wait in a
    // menu.
    EXPECT_EQ(menu.Choose(0, QPoint(0, 0)), MenuCommand::None);
    EXPECT_EQ(menu.FindCommand(MenuCommand::DeleteEvent), nullptr);
}

// The look given to the tree reaches every sub-menu.
TEST(PopupMenuLook, TheStyleSheetReachesEverySubMenu)
{
    EnsureQtApp();
    PopupMenu menu;
    ASSERT_TRUE(menu.Load(EventListMenu()));
    menu.SetStyleSheet("QMenu { background-color: rgb(1,2,3); }");
    // Two levels down: the first item's sub-menu, then the sub-menu of that one's first item.
    QMenu* left = menu.SubMenu(0)->actions().at(0)->menu()->actions().at(0)->menu();
    ASSERT_NE(left, nullptr);
    // Qt applies a style sheet to a widget when it is polished, normally on first show. This menu
    // is never shown, so the palette is read only after forcing that.
    left->ensurePolished();
    EXPECT_EQ(left->palette().color(QPalette::Window), QColor(1, 2, 3));
}

// Runs steps against whatever pop-up is active once the menu loop runs, and
// closes every pop-up after a while should a step fail.
void WhileMenuOpen(std::vector<std::function<void(QWidget*)>> steps)
{
    // Must be set up before Choose is called. The active pop-up is looked up anew for each step,
    // because opening a sub-menu changes which one receives the keys.
    QTimer::singleShot(0, [steps] {
        for (const auto& step : steps)
            step(QApplication::activePopupWidget());
    });
    QTimer::singleShot(5000, [] {
        // Closing a sub-menu can leave its parent open, so this repeats until no pop-up remains.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
}

std::function<void(QWidget*)> Key(Qt::Key key)
{
    return [key](QWidget* popup) {
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, key);
    };
}

TEST(PopupMenu, ChooseReturnsTheCommandChosenThroughSubMenus)
{
    EnsureQtApp();
    PopupMenu macro;
    ASSERT_TRUE(macro.Load(EventListMenu()));
    QSignalSpy spy(&macro, &PopupMenu::commandTriggered);

    // "选项后添加 " > "中键" > "释放"
    WhileMenuOpen({Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Right), Key(Qt::Key_Down), Key(Qt::Key_Down),
        Key(Qt::Key_Right), Key(Qt::Key_Down), Key(Qt::Key_Return)});
    // Two Downs reach the second item, Right enters its sub-menu on the first entry, two Downs
    // reach the third, Right enters again, and one Down and Return take the second entry.
    EXPECT_EQ(macro.Choose(0, QPoint(50, 50)), MenuCommand::MiddleReleaseAfter);

    // With nothing highlighted yet, Up goes to the last item.
    WhileMenuOpen({Key(Qt::Key_Up), Key(Qt::Key_Return)});
    EXPECT_EQ(macro.Choose(0, QPoint(50, 50)), MenuCommand::DeleteEvent);

    WhileMenuOpen({Key(Qt::Key_Down), Key(Qt::Key_Escape)});
    EXPECT_EQ(macro.Choose(0, QPoint(50, 50)), MenuCommand::None);
    // The spy has watched all three calls, so neither a choice nor a cancel made through Choose
    // sends the signal.
    EXPECT_EQ(spy.count(), 0);
}

TEST(PopupMenu, MenuShownElsewhereReportsItsCommand)
{
    EnsureQtApp();
    PopupMenu macro;
    ASSERT_TRUE(macro.Load(EventListMenu()));
    QMenu* shown = macro.SubMenu(0);
    shown->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    QSignalSpy spy(&macro, &PopupMenu::commandTriggered);
    // Index 3 is the last of the four top-level items, the one that deletes the event.
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(shown->actions().at(3)).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<MenuCommand>(), MenuCommand::DeleteEvent);
    EXPECT_EQ(macro.FindCommand(MenuCommand::ModifyDelay)->text(), "修改延迟");
    EXPECT_EQ(macro.FindCommand(MenuCommand::None), nullptr);
}

}  // namespace
