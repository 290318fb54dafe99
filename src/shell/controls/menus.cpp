#include "shell/controls/menus.h"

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
        Popup("左键   ", {Command("按下  ", leftDown), Command("释放", leftDown + 1)}),
        Popup("右键", {Command("按下  ", leftDown + 2), Command("释放", leftDown + 3)}),
        Popup("中键", {Command("按下  ", leftDown + 4), Command("释放", leftDown + 5)}),
    };
}

}  // namespace

const std::vector<MenuItemDef>& GetMenuResource(int resourceId)
{
    static const std::vector<MenuItemDef> macroMenu = {
        Popup("MENU_CN",
            {
                Popup("选项前添加    ", ButtonMenus(ID_BEFORE_LBUTTON_DOWN)),
                Popup("选项后添加 ", ButtonMenus(ID_AFTER_LBUTTON_DOWN)),
                Command("修改延迟", ID_MODIFY_DELAY),
                Command("删除此项", ID_DELETE_EVENT),
            },
            true),
    };
    static const std::vector<MenuItemDef> trayMenu = {
        Popup("Menu_Tray",
            {
                Command("显示界面   ", ID_TRAY_SHOW),
                Command("退出驱动", ID_TRAY_EXIT),
                // Last, so that the two items every user knows keep their place.
                MenuItemDef{"登录时启动   ", ID_TRAY_LOGIN_START, false, {}, true},
                Command("按程序切换配置", ID_TRAY_PROGRAM_RULES),
            }),
    };
    static const std::vector<MenuItemDef> none;
    switch (resourceId) {
    case IDR_MENU_MACRO:
        return macroMenu;
    case IDR_MENU_TRAY:
        return trayMenu;
    default:
        return none;
    }
}
