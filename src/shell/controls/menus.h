// The item tree of the event list's pop-up menu, as plain data. The shell
// builds its menu from it, and the tests can check texts and command ids
// without a window.
#pragma once

#include "core/macros/menu_command.h"

#include <string>
#include <vector>

// What a menu item is.
enum class MenuItemKind {
    Command,
    Popup,  // opens the sub-menu of its children
    Separator,
};

// One menu item. Texts are UTF-8 source texts, as the resource spells them.
struct MenuItemDef {
    std::string text;
    MenuItemKind kind = MenuItemKind::Separator;
    MenuCommand command = MenuCommand::None;  // the command of a Command item
    bool grayed = false;
    std::vector<MenuItemDef> children;  // the sub-menu of a Popup item
};

// The items of the event list's context menu: one top-level item whose
// sub-menu is the menu the program shows.
const std::vector<MenuItemDef>& EventListMenu();
