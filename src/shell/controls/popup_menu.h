// PopupMenu: one of the program's pop-up menus, built from an item tree
// (menus.h) as ordinary QMenus, so that Qt measures every text in the font it
// is drawn in, draws mnemonics and separators, and can hand the menu to the
// desktop. The window gives it the program's menu look (SetStyleSheet).
//
// Use:
//     PopupMenu menu;
//     menu.Load(EventListMenu());
//     menu.SetStyleSheet(DarkStyleSheet());
//     MenuCommand chosen = menu.Choose(0, QCursor::pos());   // modal
// or, for a menu shown by someone else:
//     connect(&menu, &PopupMenu::commandTriggered, ...);  menu.SubMenu(0)->popup(pos);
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

    // Builds the menus of an item tree, replacing what was loaded before.
    // False for an empty tree.
    bool Load(const std::vector<MenuItemDef>& items);

    // The look of every menu of the tree, sub-menus included.
    void SetStyleSheet(const QString& styleSheet);

    // The sub-menu of top-level item position, or null. Sub-menu 0 is the menu
    // the program shows.
    QMenu* SubMenu(int position) const;

    // Shows sub-menu position at a screen position and waits until it closes.
    // Returns the chosen command, or None when none was chosen. A command
    // chosen here is not also reported through commandTriggered.
    MenuCommand Choose(int position, const QPoint& screenPoint);

    // The action of a command, or null.
    QAction* FindCommand(MenuCommand command) const;

signals:
    // A command was chosen in a menu shown other than by Choose.
    void commandTriggered(MenuCommand command);

private:
    void BuildMenu(const std::vector<MenuItemDef>& items, QMenu* menu);

    std::unique_ptr<QMenu> m_root;  // the top level of the resource, never shown
    bool m_tracking = false;
};
