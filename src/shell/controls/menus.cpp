#include "shell/controls/menus.h"

#include <QtGlobal>

namespace {

MenuItemDef Command(const char* text, int id)
{
    return MenuItemDef{text, id, false, {}};
}

MenuItemDef Popup(const char* text, std::vector<MenuItemDef> children, bool grayed = false)
{
    return MenuItemDef{text, MENU_ID_POPUP, grayed, std::move(children)};
}

// The three mouse buttons, each with its press and release command; the
// "before" and "after" halves differ only in their ids.
std::vector<MenuItemDef> ButtonMenus(int leftDown)
{
    return {
        Popup(QT_TRANSLATE_NOOP("Menus", "左键   "),
            {Command(QT_TRANSLATE_NOOP("Menus", "按下  "), leftDown),
                Command(QT_TRANSLATE_NOOP("Menus", "释放"), leftDown + 1)}),
        Popup(QT_TRANSLATE_NOOP("Menus", "右键"),
            {Command(QT_TRANSLATE_NOOP("Menus", "按下  "), leftDown + 2),
                Command(QT_TRANSLATE_NOOP("Menus", "释放"), leftDown + 3)}),
        Popup(QT_TRANSLATE_NOOP("Menus", "中键"),
            {Command(QT_TRANSLATE_NOOP("Menus", "按下  "), leftDown + 4),
                Command(QT_TRANSLATE_NOOP("Menus", "释放"), leftDown + 5)}),
    };
}

}  // namespace

const std::vector<MenuItemDef>& GetMenuResource(int resourceId)
{
    static const std::vector<MenuItemDef> macroMenu = {
        Popup("MENU_CN",
            {
                Popup(QT_TRANSLATE_NOOP("Menus", "选项前添加    "), ButtonMenus(ID_BEFORE_LBUTTON_DOWN)),
                Popup(QT_TRANSLATE_NOOP("Menus", "选项后添加 "), ButtonMenus(ID_AFTER_LBUTTON_DOWN)),
                Command(QT_TRANSLATE_NOOP("Menus", "修改延迟"), ID_MODIFY_DELAY),
                Command(QT_TRANSLATE_NOOP("Menus", "删除此项"), ID_DELETE_EVENT),
            },
            true),
    };
    static const std::vector<MenuItemDef> none;
    return resourceId == IDR_MENU_MACRO ? macroMenu : none;
}
