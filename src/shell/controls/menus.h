// The item tree of the event list's pop-up menu, as plain data. The shell
// builds its menu from it, and the tests can check texts and command ids
// without a window.
#pragma once

#include <string>
#include <vector>

// Menu resource: the event list's context menu.
constexpr int IDR_MENU_MACRO = 154;

// Commands of the event list's context menu. "Before" inserts ahead of the
// clicked event, "after" behind it; DOWN is a press, UP a release.
constexpr int ID_MODIFY_DELAY = 32780;
constexpr int ID_DELETE_EVENT = 32781;
constexpr int ID_BEFORE_LBUTTON_DOWN = 32802;
constexpr int ID_BEFORE_LBUTTON_UP = 32803;
constexpr int ID_BEFORE_RBUTTON_DOWN = 32804;
constexpr int ID_BEFORE_RBUTTON_UP = 32805;
constexpr int ID_BEFORE_MBUTTON_DOWN = 32806;
constexpr int ID_BEFORE_MBUTTON_UP = 32807;
constexpr int ID_AFTER_LBUTTON_DOWN = 32809;
constexpr int ID_AFTER_LBUTTON_UP = 32810;
constexpr int ID_AFTER_RBUTTON_DOWN = 32811;
constexpr int ID_AFTER_RBUTTON_UP = 32812;
constexpr int ID_AFTER_MBUTTON_DOWN = 32813;
constexpr int ID_AFTER_MBUTTON_UP = 32814;

// Item id of an item that opens a sub-menu, and of a separator.
constexpr int MENU_ID_POPUP = -1;
constexpr int MENU_ID_SEPARATOR = 0;

// One menu item. Texts are UTF-8 source texts, as the resource spells them.
struct MenuItemDef {
    std::string text;
    int commandId = MENU_ID_SEPARATOR;  // command id, MENU_ID_POPUP or MENU_ID_SEPARATOR
    bool grayed = false;
    std::vector<MenuItemDef> children;  // the sub-menu of a MENU_ID_POPUP item
};

// The top-level items of menu resource resourceId (IDR_MENU_MACRO); an
// empty list for any other number. The resource has one top-level item whose
// sub-menu is the menu the program shows.
const std::vector<MenuItemDef>& GetMenuResource(int resourceId);
