#include "shell/controls/menus.h"

#include <QtGlobal>

namespace {

MenuItemDef Command(const char* text, MenuCommand command)
{
    return MenuItemDef{text, MenuItemKind::Command, command, false, {}};
}

MenuItemDef Popup(const char* text, std::vector<MenuItemDef> children, bool grayed = false)
{
    return MenuItemDef{text, MenuItemKind::Popup, MenuCommand::None, grayed, std::move(children)};
}

// The three mouse buttons, each with its press and release command; the
// "before" and "after" halves differ only in their commands, which follow
// leftPress in the same order.
std::vector<MenuItemDef> ButtonMenus(MenuCommand leftPress)
{
    const auto next = [leftPress](int n) { return static_cast<MenuCommand>(static_cast<int>(leftPress) + n); };
    return {
        Popup(QT_TRANSLATE_NOOP("Menus", "左键   "),
            {Command(QT_TRANSLATE_NOOP("Menus", "按下  "), leftPress),
                Command(QT_TRANSLATE_NOOP("Menus", "释放"), next(1))}),
        Popup(QT_TRANSLATE_NOOP("Menus", "右键"),
            {Command(QT_TRANSLATE_NOOP("Menus", "按下  "), next(2)),
                Command(QT_TRANSLATE_NOOP("Menus", "释放"), next(3))}),
        Popup(QT_TRANSLATE_NOOP("Menus", "中键"),
            {Command(QT_TRANSLATE_NOOP("Menus", "按下  "), next(4)),
                Command(QT_TRANSLATE_NOOP("Menus", "释放"), next(5))}),
    };
}

}  // namespace

const std::vector<MenuItemDef>& EventListMenu()
{
    static const std::vector<MenuItemDef> macroMenu = {
        Popup("MENU_CN",
            {
                Popup(QT_TRANSLATE_NOOP("Menus", "选项前添加    "), ButtonMenus(MenuCommand::LeftPressBefore)),
                Popup(QT_TRANSLATE_NOOP("Menus", "选项后添加 "), ButtonMenus(MenuCommand::LeftPressAfter)),
                Command(QT_TRANSLATE_NOOP("Menus", "修改延迟"), MenuCommand::ModifyDelay),
                Command(QT_TRANSLATE_NOOP("Menus", "删除此项"), MenuCommand::DeleteEvent),
            },
            true),
    };
    return macroMenu;
}
