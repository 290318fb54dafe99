#include "shell/controls/popup_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

PopupMenu::PopupMenu(QObject* parent) : QObject(parent)
{ }

PopupMenu::~PopupMenu() = default;

bool PopupMenu::LoadMenu(int resourceId)
{
    return LoadMenu(GetMenuResource(resourceId));
}

bool PopupMenu::LoadMenu(const std::vector<MenuItemDef>& items)
{
    m_root.reset();
    if (items.empty())
        return false;
    m_root = std::make_unique<QMenu>();
    BuildMenu(items, m_root.get());
    return true;
}

void PopupMenu::BuildMenu(const std::vector<MenuItemDef>& items, QMenu* menu)
{
    for (const MenuItemDef& def : items) {
        // The menus' texts are the source texts; the user reads them in the
        // interface's language.
        const QString text = QCoreApplication::translate("Menus", def.text.c_str());
        if (def.commandId == MENU_ID_POPUP) {
            // A child of its parent menu, so that the parent's look reaches it.
            QMenu* sub = menu->addMenu(text);
            sub->menuAction()->setEnabled(!def.grayed);
            BuildMenu(def.children, sub);
        } else if (def.commandId == MENU_ID_SEPARATOR) {
            menu->addSeparator();
        } else {
            QAction* action = menu->addAction(text);
            action->setData(def.commandId);
            action->setEnabled(!def.grayed);
            const int id = def.commandId;
            connect(action, &QAction::triggered, this, [this, id] {
                if (!m_tracking)
                    emit commandTriggered(id);
            });
        }
    }
}

void PopupMenu::SetStyleSheet(const QString& styleSheet)
{
    if (m_root)
        m_root->setStyleSheet(styleSheet);
}

QMenu* PopupMenu::GetSubMenu(int position) const
{
    if (!m_root)
        return nullptr;
    const QList<QAction*> actions = m_root->actions();
    if (position < 0 || position >= actions.size())
        return nullptr;
    return actions[position]->menu();
}

int PopupMenu::TrackPopupMenu(int position, const QPoint& screenPoint)
{
    QMenu* menu = GetSubMenu(position);
    if (!menu)
        return 0;
    m_tracking = true;
    QAction* chosen = menu->exec(screenPoint);
    m_tracking = false;
    if (!chosen || chosen->menu() || chosen->isSeparator())
        return 0;
    return chosen->data().toInt();
}

QAction* PopupMenu::FindCommand(int commandId) const
{
    if (!m_root || commandId <= 0)
        return nullptr;
    const QList<QAction*> actions = m_root->findChildren<QAction*>();
    for (QAction* action : actions) {
        if (!action->menu() && !action->isSeparator() && action->data().toInt() == commandId)
            return action;
    }
    return nullptr;
}
