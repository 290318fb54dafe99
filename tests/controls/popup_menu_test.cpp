#include "shell/controls/popup_menu.h"
#include "support/qt_app.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string text;
    int id;
};

// The items of a menu and its sub-menus, depth first: their texts and their
// command ids (-1 for an item that opens a sub-menu).
void Walk(const QMenu& menu, std::vector<Item>& items)
{
    for (const QAction* action : menu.actions()) {
        items.push_back({action->text().toStdString(), action->menu() ? -1 : action->data().toInt()});
        if (action->menu())
            Walk(*action->menu(), items);
    }
}

TEST(MenuResources, TheEventListMenuComesWithItsTextsAndIds)
{
    EnsureQtApp();
    const std::vector<Item> expected = {
        {"选项前添加    ", -1},
        {"左键   ", -1},
        {"按下  ", 32802},
        {"释放", 32803},
        {"右键", -1},
        {"按下  ", 32804},
        {"释放", 32805},
        {"中键", -1},
        {"按下  ", 32806},
        {"释放", 32807},
        {"选项后添加 ", -1},
        {"左键   ", -1},
        {"按下  ", 32809},
        {"释放", 32810},
        {"右键", -1},
        {"按下  ", 32811},
        {"释放", 32812},
        {"中键", -1},
        {"按下  ", 32813},
        {"释放", 32814},
        {"修改延迟", 32780},
        {"删除此项", 32781},
    };
    PopupMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MENU_MACRO));
    ASSERT_NE(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);
    std::vector<Item> items;
    Walk(*menu.GetSubMenu(0), items);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].text) << i;
        EXPECT_EQ(items[i].id, expected[i].id) << i;
    }
}

TEST(MenuResources, UnknownResourceLoadsNothing)
{
    EnsureQtApp();
    PopupMenu menu;
    EXPECT_TRUE(GetMenuResource(157).empty());
    EXPECT_FALSE(menu.LoadMenu(157));
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(menu.TrackPopupMenu(0, QPoint(0, 0)), 0);
    EXPECT_EQ(menu.FindCommand(ID_DELETE_EVENT), nullptr);
}

// The look given to the tree reaches every sub-menu.
TEST(KvoMenuLook, TheStyleSheetReachesEverySubMenu)
{
    EnsureQtApp();
    PopupMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MENU_MACRO));
    menu.SetStyleSheet("QMenu { background-color: rgb(1,2,3); }");
    QMenu* left = menu.GetSubMenu(0)->actions().at(0)->menu()->actions().at(0)->menu();
    ASSERT_NE(left, nullptr);
    left->ensurePolished();
    EXPECT_EQ(left->palette().color(QPalette::Window), QColor(1, 2, 3));
}

// Runs steps against whatever pop-up is active once the menu loop runs, and
// closes every pop-up after a while should a step fail.
void WhileMenuOpen(std::vector<std::function<void(QWidget*)>> steps)
{
    QTimer::singleShot(0, [steps] {
        for (const auto& step : steps)
            step(QApplication::activePopupWidget());
    });
    QTimer::singleShot(5000, [] {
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

TEST(KvoMenu, TrackPopupMenuReturnsTheChosenCommandThroughSubMenus)
{
    EnsureQtApp();
    PopupMenu macro;
    ASSERT_TRUE(macro.LoadMenu(IDR_MENU_MACRO));
    QSignalSpy spy(&macro, &PopupMenu::commandTriggered);

    // "选项后添加 " > "中键" > "释放"
    WhileMenuOpen({Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Right), Key(Qt::Key_Down), Key(Qt::Key_Down),
        Key(Qt::Key_Right), Key(Qt::Key_Down), Key(Qt::Key_Return)});
    EXPECT_EQ(macro.TrackPopupMenu(0, QPoint(50, 50)), ID_AFTER_MBUTTON_UP);

    WhileMenuOpen({Key(Qt::Key_Up), Key(Qt::Key_Return)});
    EXPECT_EQ(macro.TrackPopupMenu(0, QPoint(50, 50)), ID_DELETE_EVENT);

    WhileMenuOpen({Key(Qt::Key_Down), Key(Qt::Key_Escape)});
    EXPECT_EQ(macro.TrackPopupMenu(0, QPoint(50, 50)), 0);
    EXPECT_EQ(spy.count(), 0);
}

TEST(KvoMenu, MenuShownElsewhereReportsItsCommand)
{
    EnsureQtApp();
    PopupMenu macro;
    ASSERT_TRUE(macro.LoadMenu(IDR_MENU_MACRO));
    QMenu* shown = macro.GetSubMenu(0);
    shown->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    QSignalSpy spy(&macro, &PopupMenu::commandTriggered);
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(shown->actions().at(3)).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), ID_DELETE_EVENT);
    EXPECT_EQ(macro.FindCommand(ID_MODIFY_DELAY)->text(), "修改延迟");
    EXPECT_EQ(macro.FindCommand(12345), nullptr);
}

}  // namespace
