#include "shell/controls/kvo_menu.h"
#include "support/qt_app.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class KvoMenuTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }
    void TearDown() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Loads and converts a menu and opens its sub-menu 0 at the screen's top
    // left, so that it lays its items out.
    QMenu* Open(CKvoMenu& menu, int resource)
    {
        EXPECT_TRUE(menu.LoadMenu(resource));
        EXPECT_TRUE(menu.ChangeToOwnerDraw());
        QMenu* shown = menu.GetSubMenu(0);
        shown->popup(QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        return shown;
    }

    static QMenu* Sub(QMenu* menu, int pos) { return menu->actions().at(pos)->menu(); }

    // Backgrounds and gradient have no red, so red marks the white text
    // (smoothed at its edges).
    static bool IsText(QRgb c) { return qRed(c) >= 200; }
};

TEST(MenuResources, EntriesComeDepthFirstWithTheirTextsAndIds)
{
    EnsureQtApp();
    struct Expected {
        const char* text;
        int id;
    };
    const std::vector<Expected> macro = {
        {"MENU_CN", -1},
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
    const std::vector<Expected> tray = {{"Menu_Tray", -1}, {"显示界面   ", 32801}, {"退出驱动", 32800},
        {"登录时启动   ", 32815}, {"按程序切换配置", 32816}};

    for (const auto& [resource, expected] : {std::pair{IDR_MENU_MACRO, macro}, std::pair{IDR_MENU_TRAY, tray}}) {
        CKvoMenu menu;
        ASSERT_TRUE(menu.LoadMenu(resource));
        menu.ChangeToOwnerDraw();
        ASSERT_EQ(menu.ItemCount(), static_cast<int>(expected.size())) << resource;
        int commands = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const MenuItemEntry& e = menu.Entries()[i];
            EXPECT_EQ(e.label.toStdString(), expected[i].text) << resource << " entry " << i;
            EXPECT_EQ(e.commandId, expected[i].id) << resource << " entry " << i;
            if (e.commandId > 0) {
                EXPECT_EQ(e.commandNumber, commands++) << resource << " entry " << i;
            }
        }
        EXPECT_EQ(menu.CommandCount(), commands);
    }
}

TEST(MenuResources, UnknownResourceLoadsNothing)
{
    EnsureQtApp();
    CKvoMenu menu;
    EXPECT_TRUE(GetMenuResource(155).empty());
    EXPECT_FALSE(menu.LoadMenu(155));
    EXPECT_TRUE(menu.ChangeToOwnerDraw());
    EXPECT_EQ(menu.ItemCount(), 0);
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(menu.TrackPopupMenu(0, QPoint(0, 0)), 0);
}

// Every item of a menu is as wide as the widest text (10 pixels a character,
// trailing spaces included, 14 more for the arrow of an item that opens a
// sub-menu) and 26 pixels high; the menu is its items and nothing more.
TEST_F(KvoMenuTest, ItemsMeasureTenPixelsACharacterAndTwentySixHighWithRoomForTheArrow)
{
    CKvoMenu macro, tray;
    QMenu* context = Open(macro, IDR_MENU_MACRO);
    QMenu* trayMenu = Open(tray, IDR_MENU_TRAY);
    struct Case {
        const char* name;
        QMenu* menu;
        int width;
    };
    const Case cases[] = {
        {"context menu", context, 104},   // "选项前添加    " and its arrow
        {"before", Sub(context, 0), 64},  // "左键   " and its arrow
        {"after", Sub(context, 1), 64}, {"left button", Sub(Sub(context, 0), 0), 40},  // "按下  "
        {"middle button", Sub(Sub(context, 1), 2), 40}, {"tray", trayMenu, 94},  // "登录时启动   " and its check mark
    };
    for (const Case& c : cases) {
        const QList<QAction*> actions = c.menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            EXPECT_EQ(c.menu->actionGeometry(actions[i]), QRect(0, 26 * i, c.width, 26)) << c.name << " " << i;
        EXPECT_EQ(c.menu->sizeHint(), QSize(c.width, 26 * static_cast<int>(actions.size()))) << c.name;
    }
    EXPECT_EQ(context->actions().size(), 4);
}

TEST_F(KvoMenuTest, SeparatorIsOnePixelHigh)
{
    CKvoMenu menu;
    ASSERT_TRUE(menu.LoadMenu({MenuItemDef{"P", MENU_ID_POPUP, false,
        {MenuItemDef{"abc", 1, false, {}}, MenuItemDef{}, MenuItemDef{"de", 2, false, {}}}}}));
    menu.ChangeToOwnerDraw();
    EXPECT_EQ(menu.Entries()[2].commandId, MENU_ID_SEPARATOR);
    QMenu* shown = menu.GetSubMenu(0);
    shown->popup(QPoint(0, 0));
    const QList<QAction*> actions = shown->actions();
    EXPECT_EQ(shown->actionGeometry(actions[1]), QRect(0, 26, 30, 1));
    EXPECT_EQ(shown->actionGeometry(actions[2]), QRect(0, 27, 30, 26));
    EXPECT_EQ(CKvoMenu::MeasureItem(menu.Entries()[2]), QSize(0, 1));
}

// The highlighted item: a 1-pixel frame, inside it one line per pixel row
// from blue to cyan in steps of trunc(255 / 24) = 10 green; the others teal.
// Text is white and starts 10 pixels in on both.
TEST_F(KvoMenuTest, HighlightedItemShowsTheGradientInAFrame)
{
    CKvoMenu tray;
    QMenu* shown = Open(tray, IDR_MENU_TRAY);
    QAction* hot = shown->actions().at(1);
    shown->setActiveAction(hot);
    const QImage image = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(94, 104));

    const QRect r = shown->actionGeometry(hot);
    ASSERT_EQ(r, QRect(0, 26, 94, 26));
    for (int x = 0; x <= r.right(); ++x) {
        EXPECT_EQ(image.pixel(x, r.top()), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(image.pixel(x, r.bottom()), qRgb(0, 0, 0)) << x;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        EXPECT_EQ(image.pixel(0, y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(image.pixel(r.right(), y), qRgb(0, 0, 0)) << y;
    }
    // Left of the text every gradient line is one colour.
    for (int k = 0; k < 24; ++k)
        for (int x = 1; x < 10; ++x)
            EXPECT_EQ(image.pixel(x, r.top() + 1 + k), qRgb(0, 10 * k, 255)) << "line " << k << " x " << x;
    EXPECT_EQ(image.pixel(3, r.top() + 1), qRgb(0, 0, 255));       // first line blue
    EXPECT_EQ(image.pixel(3, r.bottom() - 1), qRgb(0, 230, 255));  // last line nearly cyan

    // The other item: teal, text from x = 10.
    bool whiteText[2] = {false, false};
    for (int y = 0; y < 52; ++y) {
        for (int x = 0; x < 70; ++x) {
            const QRgb c = image.pixel(x, y);
            if (y < 26 && x < 10) {
                EXPECT_EQ(c, qRgb(0, 120, 153)) << x << "," << y;
            }
            if (x >= 10 && IsText(c))
                whiteText[y / 26] = true;
        }
    }
    EXPECT_TRUE(whiteText[0]);
    EXPECT_TRUE(whiteText[1]);
}

// The start-at-login item shows its mark at its right end while it is on,
// and nothing there while it is off.
TEST_F(KvoMenuTest, CheckedItemShowsItsMarkAtTheRightEnd)
{
    CKvoMenu tray;
    QMenu* shown = Open(tray, IDR_MENU_TRAY);
    QAction* item = tray.FindCommand(ID_TRAY_LOGIN_START);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isCheckable());
    const QRect r = shown->actionGeometry(item);
    const QRect markArea(r.right() - 13, r.top() + 1, 13, r.height() - 2);
    auto markPixels = [&] {
        const QImage image = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = markArea.top(); y <= markArea.bottom(); ++y)
            for (int x = markArea.left(); x <= markArea.right(); ++x)
                count += IsText(image.pixel(x, y)) ? 1 : 0;
        return count;
    };
    item->setChecked(false);
    EXPECT_EQ(markPixels(), 0);
    item->setChecked(true);
    EXPECT_GT(markPixels(), 5);
}

TEST_F(KvoMenuTest, SubMenuItemAndCommandItemAreDrawnAlike)
{
    CKvoMenu macro;
    QMenu* context = Open(macro, IDR_MENU_MACRO);
    QMenu* before = Sub(context, 0);
    before->popup(QPoint(100, 0));
    QMenu* left = Sub(before, 0);
    left->popup(QPoint(200, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(left));
    // "左键   " opens a sub-menu, "按下  " is a command: same colours.
    before->setActiveAction(before->actions().at(0));
    left->setActiveAction(left->actions().at(0));
    const QImage a = before->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = left->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(a.pixel(5, 1), qRgb(0, 0, 255));
    EXPECT_EQ(a.pixel(5, 28), qRgb(0, 120, 153));
}

// A separator: its rectangle starts 25 pixels in, with red upper and left
// edges and blue lower and right ones; at 1 pixel high the blue lower edge
// covers the line. No text.
// An item that opens a sub-menu shows a white arrow at its right end; a command has none.
TEST_F(KvoMenuTest, SubMenuItemsShowTheirArrow)
{
    CKvoMenu macro;
    QMenu* context = Open(macro, IDR_MENU_MACRO);
    const QImage image = context->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto whiteAtRightEnd = [&](int item) {
        const QRect r = context->actionGeometry(context->actions().at(item));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.right() - 14; x <= r.right(); ++x)
                if (IsText(image.pixel(x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(whiteAtRightEnd(0)) << "选项前添加";
    EXPECT_TRUE(whiteAtRightEnd(1)) << "选项后添加";
    EXPECT_FALSE(whiteAtRightEnd(2)) << "修改延迟";
    EXPECT_FALSE(whiteAtRightEnd(3)) << "删除此项";
}

TEST(KvoMenuDraw, SeparatorColours)
{
    EnsureQtApp();
    const QRgb grey = qRgb(50, 50, 50);
    QImage image(60, 10, QImage::Format_RGB32);
    image.fill(grey);
    MenuItemEntry sep;
    sep.label = "text";
    sep.commandId = MENU_ID_SEPARATOR;
    {
        QPainter p(&image);
        CKvoMenu::DrawItem(p, QRect(0, 0, 60, 1), sep, false);
        CKvoMenu::DrawItem(p, QRect(0, 3, 60, 6), sep, true);
    }
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(image.pixel(x, 0), x < 25 ? grey : qRgb(0, 0, 255)) << x;

    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    EXPECT_EQ(image.pixel(24, 3), grey);
    EXPECT_EQ(image.pixel(25, 3), red);  // top edge
    EXPECT_EQ(image.pixel(58, 3), red);
    EXPECT_EQ(image.pixel(25, 7), red);   // left edge
    EXPECT_EQ(image.pixel(59, 3), blue);  // right edge
    EXPECT_EQ(image.pixel(59, 8), blue);
    EXPECT_EQ(image.pixel(25, 8), blue);  // bottom edge
    EXPECT_EQ(image.pixel(40, 8), blue);
    for (int y = 4; y < 8; ++y)
        for (int x = 26; x < 59; ++x)
            EXPECT_EQ(image.pixel(x, y), grey) << x << "," << y;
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

TEST_F(KvoMenuTest, TrackPopupMenuReturnsTheChosenCommandThroughSubMenus)
{
    CKvoMenu macro;
    ASSERT_TRUE(macro.LoadMenu(IDR_MENU_MACRO));
    macro.ChangeToOwnerDraw();
    QSignalSpy spy(&macro, &CKvoMenu::commandTriggered);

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

TEST_F(KvoMenuTest, MenuShownElsewhereReportsItsCommand)
{
    CKvoMenu tray;
    QMenu* shown = Open(tray, IDR_MENU_TRAY);
    QSignalSpy spy(&tray, &CKvoMenu::commandTriggered);
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(shown->actions().at(1)).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), ID_TRAY_EXIT);
    EXPECT_EQ(tray.FindCommand(ID_TRAY_SHOW)->text(), "显示界面   ");
    EXPECT_EQ(tray.FindCommand(12345), nullptr);
}

}  // namespace
