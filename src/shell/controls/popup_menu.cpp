#include "shell/controls/popup_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

PopupMenu::PopupMenu(QObject* parent) : QObject(parent)
{ }

PopupMenu::~PopupMenu() = default;

bool PopupMenu::Load(const std::vector<MenuItemDef>& items)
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
        if (def.kind == MenuItemKind::Popup) {
            // A child of its parent menu, so that the parent's look reaches it.
            QMenu* sub = menu->addMenu(text);
            sub->menuAction()->setEnabled(!def.grayed);
            BuildMenu(def.children, sub);
        } else if (def.kind == MenuItemKind::Separator) {
            menu->addSeparator();
        } else {
            QAction* action = menu->addAction(text);
            action->setData(static_cast<int>(def.command));
            action->setEnabled(!def.grayed);
            const MenuCommand command = def.command;
            connect(action, &QAction::triggered, this, [this, command] {
                if (!m_tracking)
                    emit commandTriggered(command);
            });
        }
    }
}

void PopupMenu::SetStyleSheet(const QString& styleSheet)
{
    if (m_root)
        m_root->setStyleSheet(styleSheet);
}

QMenu* PopupMenu::SubMenu(int position) const
{
    if (!m_root)
        return nullptr;
    const QList<QAction*> actions = m_root->actions();
    if (position < 0 || position >= actions.size())
        return nullptr;
    return actions[position]->menu();
}

MenuCommand PopupMenu::Choose(int position, const QPoint& screenPoint)
{
    QMenu* menu = SubMenu(position);
    if (!menu)
        return MenuCommand::None;
    m_tracking = true;
    QAction* chosen = menu->exec(screenPoint);
    m_tracking = false;
    if (!chosen || chosen->menu() || chosen->isSeparator())
        return MenuCommand::None;
    return static_cast<MenuCommand>(chosen->data().toInt());
}

QAction* PopupMenu::FindCommand(MenuCommand command) const
{
    if (!m_root || command == MenuCommand::None)
        return nullptr;
    const QList<QAction*> actions = m_root->findChildren<QAction*>();
    for (QAction* action : actions) {
        if (!action->menu() && !action->isSeparator() && action->data().toInt() == static_cast<int>(command))
            return action;
    }
    return nullptr;
}
