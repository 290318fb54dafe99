// PopupMenu: one of the program's pop-up menus, built from an item tree
// (menus.h) as ordinary QMenus, so that Qt measures every text in the font it
// is drawn in, draws mnemonics and separators, and can hand the menu to the
// desktop. The window gives it the program's menu look (SetStyleSheet).
//
// Use:
//     PopupMenu menu;
//     menu.LoadMenu(IDR_MENU_MACRO);
//     menu.SetStyleSheet(DarkStyleSheet());
//     int id = menu.TrackPopupMenu(0, QCursor::pos());   // modal, like TrackPopupMenu
// or, for a menu shown by someone else:
//     connect(&menu, &PopupMenu::commandTriggered, ...);  menu.GetSubMenu(0)->popup(pos);
#pragma once

#include "shell/controls/menus.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;

class PopupMenu : public QObject {
    Q_OBJECT
public:
    explicit PopupMenu(QObject* parent = nullptr);
    ~PopupMenu() override;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Builds the menus of a resource (IDR_MENU_MACRO) or of an item tree,
    // replacing what was loaded before. False for an unknown or empty
    // resource.
    bool LoadMenu(int resourceId);
    bool LoadMenu(const std::vector<MenuItemDef>& items);

    // The look of every menu of the tree, sub-menus included.
    void SetStyleSheet(const QString& styleSheet);

    // The sub-menu of top-level item position, or null. Sub-menu 0 is the menu
    // the program shows.
    QMenu* GetSubMenu(int position) const;

    // Shows sub-menu position at a screen position and waits until it closes.
    // Returns the chosen command id, or 0 when none was chosen. A command
    // chosen here is not also reported through commandTriggered.
    int TrackPopupMenu(int position, const QPoint& screenPoint);

    // The action of a command id, or null.
    QAction* FindCommand(int commandId) const;

signals:
    // A command was chosen in a menu shown other than by TrackPopupMenu.
    void commandTriggered(int commandId);

private:
    void BuildMenu(const std::vector<MenuItemDef>& items, QMenu* menu);

    std::unique_ptr<QMenu> m_root;  // the top level of the resource, never shown
    bool m_tracking = false;
};
