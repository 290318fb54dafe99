// CKvoMenu: one of the program's pop-up menus, drawn in the program's own
// colours (white text on a teal bar, a blue-to-cyan gradient in a 1-pixel
// frame under the highlighted item). It is a set of ordinary QMenus, so
// keyboard and pointer handling stay those of a normal menu; only measuring
// and drawing of the items are the program's.
//
// Use:
//     CKvoMenu g_menuTray;
//     g_menuTray.LoadMenu(IDR_MENU_TRAY);
//     g_menuTray.ChangeToOwnerDraw();
//     int id = g_menuTray.TrackPopupMenu(0, QCursor::pos());   // modal, like TrackPopupMenu
// or, for a menu shown by someone else (a tray icon's context menu):
//     connect(&g_menuTray, &CKvoMenu::commandTriggered, ...);  GetSubMenu(0)->popup(pos);
#pragma once

#include "shell/controls/menus.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPainter;
class QStyle;

// What measuring and drawing know about one item.
struct MenuItemEntry {
    QString label;                      // as loaded, trailing spaces included
    int commandNumber = 0;              // running number among the command items (ids above 0)
    int commandId = MENU_ID_SEPARATOR;  // command id; MENU_ID_POPUP opens a sub-menu; 0 separator
    bool bCheckable = false;            // room for a check mark at the right end
    bool checked = false;               // the mark shows
};

// Colours of the owner-drawn items.
inline const QColor KVO_MENU_TEXT{255, 255, 255};
inline const QColor KVO_MENU_BACKGROUND{0, 120, 153};
inline const QColor KVO_MENU_GRADIENT_TOP{0, 0, 255};
inline const QColor KVO_MENU_GRADIENT_BOTTOM{0, 255, 255};
// The highlighted item's frame is drawn with a device context's stock pen.
inline const QColor KVO_MENU_FRAME{0, 0, 0};
inline const QColor KVO_MENU_SEPARATOR_UPPER_LEFT{255, 0, 0};
inline const QColor KVO_MENU_SEPARATOR_LOWER_RIGHT{0, 0, 255};

class CKvoMenu : public QObject {
    Q_OBJECT
public:
    explicit CKvoMenu(QObject* parent = nullptr);
    ~CKvoMenu() override;
    CKvoMenu(const CKvoMenu&) = delete;
    CKvoMenu& operator=(const CKvoMenu&) = delete;

    // Builds the menus of a resource (IDR_MENU_MACRO, IDR_MENU_TRAY) or of an
    // item tree, replacing what was loaded before. False for an unknown or
    // empty resource.
    bool LoadMenu(int resourceId);
    bool LoadMenu(const std::vector<MenuItemDef>& items);

    // Makes every item of the loaded menu, sub-menus included, owner drawn and
    // records one entry per item in the order met (depth first). Call once
    // after LoadMenu. Always true.
    bool ChangeToOwnerDraw();

    // The sub-menu of top-level item position, or null. Sub-menu 0 is the menu
    // the program shows.
    QMenu* GetSubMenu(int position) const;

    // Shows sub-menu position at a screen position and waits until it closes.
    // Returns the chosen command id, or 0 when none was chosen. A command
    // chosen here is not also reported through commandTriggered.
    int TrackPopupMenu(int position, const QPoint& screenPoint);

    // The action of a command id, or null.
    QAction* FindCommand(int commandId) const;

    // Entries recorded by ChangeToOwnerDraw.
    const std::vector<MenuItemEntry>& Entries() const { return m_aItem; }
    int ItemCount() const { return m_nItemCount; }
    int CommandCount() const { return m_nCommandCount; }

    // Size of an item: 10 pixels per character of its text and 14 more for
    // the arrow of an item that opens a sub-menu or the check mark of a
    // checkable item, 26 pixels high (a separator 1 pixel).
    static QSize MeasureItem(const MenuItemEntry& e);
    // Draws one item into rectangle r.
    static void DrawItem(QPainter& painter, const QRect& r, const MenuItemEntry& e, bool highlighted);
    // The font the items' text is drawn in.
    static QFont ItemFont();

signals:
    // A command was chosen in a menu shown other than by TrackPopupMenu.
    void commandTriggered(int commandId);

private:
    void ConvertMenu(QMenu* menu);
    QMenu* BuildMenu(const std::vector<MenuItemDef>& items, QMenu* parent);

    std::unique_ptr<QStyle> m_style;
    std::unique_ptr<QMenu> m_root;  // the top level of the resource, never shown
    std::vector<MenuItemEntry> m_aItem;
    int m_nItemCount = 0;
    int m_nCommandCount = 0;
    bool m_bTracking = false;
};
