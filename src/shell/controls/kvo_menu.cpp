#include "shell/controls/kvo_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>

namespace {

// Sized for legibility on today's screens: a 13-pixel font in 26-pixel rows,
// 10 pixels a character, and room for the arrow of an item that opens a
// sub-menu.
constexpr int ITEM_CHAR_WIDTH = 10;
constexpr int ITEM_HEIGHT = 26;
constexpr int ITEM_FONT_PIXELS = 13;
constexpr int SUBMENU_ARROW_ROOM = 14;
// Any command id: the item draws like every command.
constexpr int SOME_COMMAND_ID = 1;
constexpr int SEPARATOR_HEIGHT = 1;
constexpr int SEPARATOR_INDENT = 25;
constexpr int TEXT_INDENT = 10;

// A three-dimensional frame: top and left edges in one colour, then right
// and bottom edges in the other, drawn last so that they win where the
// edges meet (all of a 1-pixel-high separator).
void Draw3dRect(QPainter& p, const QRect& r, const QColor& upperLeft, const QColor& lowerRight)
{
    const int x = r.x(), y = r.y(), cx = r.width(), cy = r.height();
    if (cx <= 0 || cy <= 0)
        return;
    p.fillRect(QRect(x, y, cx - 1, 1), upperLeft);
    p.fillRect(QRect(x, y, 1, cy - 1), upperLeft);
    p.fillRect(QRect(x + cx - 1, y, 1, cy), lowerRight);
    p.fillRect(QRect(x, y + cy - 1, cx, 1), lowerRight);
}

// Per-line colour step of the gradient: the difference divided by the
// height, truncated toward zero.
int GradientStep(int from, int to, int height)
{
    return static_cast<int>(std::trunc(static_cast<double>(to - from) / height));
}

// The option QMenu hands the style carries everything of an item's entry
// that measuring and drawing use: its text and whether it is a separator.
MenuItemEntry EntryFromOption(const QStyleOptionMenuItem& opt)
{
    MenuItemEntry e;
    e.label = opt.text;
    e.commandId = opt.menuItemType == QStyleOptionMenuItem::Separator ? MENU_ID_SEPARATOR
        : opt.menuItemType == QStyleOptionMenuItem::SubMenu           ? MENU_ID_POPUP
                                                                      : SOME_COMMAND_ID;
    e.bCheckable = opt.checkType != QStyleOptionMenuItem::NotCheckable;
    e.checked = e.bCheckable && opt.checked;
    return e;
}

// Takes over measuring and drawing of menu items and leaves the menu no
// frame or margin of its own, so that a menu is exactly its items.
class KvoMenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuTearoffHeight:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
    {
        if (type == CT_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QSize s = CKvoMenu::MeasureItem(EntryFromOption(*item));
                // QMenu drops an item of width 0; the menu widens every item
                // to its widest one anyway.
                return s.expandedTo(QSize(1, 1));
            }
        }
        if (type == CT_Menu)
            return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == CE_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                CKvoMenu::DrawItem(*painter, item->rect, EntryFromOption(*item), (item->state & State_Selected) != 0);
                return;
            }
        }
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, KVO_MENU_BACKGROUND);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == PE_PanelMenu) {
            painter->fillRect(option->rect, KVO_MENU_BACKGROUND);
            return;
        }
        if (element == PE_FrameMenu)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

CKvoMenu::CKvoMenu(QObject* parent) : QObject(parent), m_style(std::make_unique<KvoMenuStyle>())
{ }

CKvoMenu::~CKvoMenu()
{
    // The menus use the style, so they go first.
    m_root.reset();
}

bool CKvoMenu::LoadMenu(int resourceId)
{
    return LoadMenu(GetMenuResource(resourceId));
}

bool CKvoMenu::LoadMenu(const std::vector<MenuItemDef>& items)
{
    m_root.reset();
    m_aItem.clear();
    m_nItemCount = 0;
    m_nCommandCount = 0;
    if (items.empty())
        return false;
    m_root = std::make_unique<QMenu>();
    BuildMenu(items, m_root.get());
    return true;
}

QMenu* CKvoMenu::BuildMenu(const std::vector<MenuItemDef>& items, QMenu* menu)
{
    for (const MenuItemDef& def : items) {
        // The menus' texts are the source texts; the user reads them in the
        // interface's language.
        const QString text = QCoreApplication::translate("Menus", def.text.c_str());
        if (def.commandId == MENU_ID_POPUP) {
            QMenu* sub = menu->addMenu(text);
            sub->menuAction()->setEnabled(!def.grayed);
            BuildMenu(def.children, sub);
        } else if (def.commandId == MENU_ID_SEPARATOR) {
            menu->addSeparator();
        } else {
            QAction* action = menu->addAction(text);
            action->setData(def.commandId);
            action->setEnabled(!def.grayed);
            action->setCheckable(def.bCheckable);
            const int id = def.commandId;
            connect(action, &QAction::triggered, this, [this, id] {
                if (!m_bTracking)
                    emit commandTriggered(id);
            });
        }
    }
    return menu;
}

bool CKvoMenu::ChangeToOwnerDraw()
{
    if (m_root)
        ConvertMenu(m_root.get());
    return true;
}

void CKvoMenu::ConvertMenu(QMenu* menu)
{
    menu->setStyle(m_style.get());
    menu->setFont(ItemFont());
    // A separator is an item like any other here, even at the top or twice.
    menu->setSeparatorsCollapsible(false);
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        MenuItemEntry e;
        e.label = action->text();
        QMenu* sub = action->menu();
        if (sub)
            e.commandId = MENU_ID_POPUP;
        else if (action->isSeparator())
            e.commandId = MENU_ID_SEPARATOR;
        else
            e.commandId = action->data().toInt();
        e.bCheckable = action->isCheckable();
        if (e.commandId > 0)
            e.commandNumber = m_nCommandCount++;
        m_aItem.push_back(e);
        ++m_nItemCount;
        if (sub)
            ConvertMenu(sub);
    }
}

QMenu* CKvoMenu::GetSubMenu(int position) const
{
    if (!m_root)
        return nullptr;
    const QList<QAction*> actions = m_root->actions();
    if (position < 0 || position >= actions.size())
        return nullptr;
    return actions[position]->menu();
}

int CKvoMenu::TrackPopupMenu(int position, const QPoint& screenPoint)
{
    QMenu* menu = GetSubMenu(position);
    if (!menu)
        return 0;
    m_bTracking = true;
    QAction* chosen = menu->exec(screenPoint);
    m_bTracking = false;
    if (!chosen || chosen->menu() || chosen->isSeparator())
        return 0;
    return chosen->data().toInt();
}

QAction* CKvoMenu::FindCommand(int commandId) const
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

QSize CKvoMenu::MeasureItem(const MenuItemEntry& e)
{
    const int width = ITEM_CHAR_WIDTH * static_cast<int>(e.label.size())
        + (e.commandId == MENU_ID_POPUP || e.bCheckable ? SUBMENU_ARROW_ROOM : 0);
    const int height = e.commandId == MENU_ID_SEPARATOR ? SEPARATOR_HEIGHT : ITEM_HEIGHT;
    return QSize(width, height);
}

void CKvoMenu::DrawItem(QPainter& painter, const QRect& r, const MenuItemEntry& e, bool highlighted)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (e.commandId == MENU_ID_SEPARATOR) {
        Draw3dRect(painter, r.adjusted(SEPARATOR_INDENT, 0, 0, 0), KVO_MENU_SEPARATOR_UPPER_LEFT,
            KVO_MENU_SEPARATOR_LOWER_RIGHT);
        painter.restore();
        return;
    }
    if (!highlighted) {
        painter.fillRect(r, KVO_MENU_BACKGROUND);
    } else {
        painter.setPen(QPen(KVO_MENU_FRAME, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        const QRect q = r.adjusted(1, 1, -1, -1);
        const int h = q.height();
        if (h > 0 && q.width() > 0) {
            const QColor& top = KVO_MENU_GRADIENT_TOP;
            const QColor& bottom = KVO_MENU_GRADIENT_BOTTOM;
            const int stepR = GradientStep(top.red(), bottom.red(), h);
            const int stepG = GradientStep(top.green(), bottom.green(), h);
            const int stepB = GradientStep(top.blue(), bottom.blue(), h);
            for (int k = 0; k < h; ++k) {
                const QColor c(
                    (top.red() + stepR * k) & 0xFF, (top.green() + stepG * k) & 0xFF, (top.blue() + stepB * k) & 0xFF);
                painter.fillRect(QRect(q.left(), q.top() + k, q.width(), 1), c);
            }
        }
    }
    painter.setPen(KVO_MENU_TEXT);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(r.adjusted(TEXT_INDENT, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, e.label);
    if (e.commandId == MENU_ID_POPUP) {
        // The arrow that says the item opens a sub-menu.
        const int cx = r.right() - SUBMENU_ARROW_ROOM / 2;
        const int cy = r.center().y();
        const QPoint arrow[] = {QPoint(cx - 3, cy - 5), QPoint(cx + 3, cy), QPoint(cx - 3, cy + 5)};
        painter.setPen(Qt::NoPen);
        painter.setBrush(KVO_MENU_TEXT);
        painter.drawPolygon(arrow, 3);
    }
    if (e.checked) {
        // The check mark, where a sub-menu's arrow would be.
        const int cx = r.right() - SUBMENU_ARROW_ROOM / 2;
        const int cy = r.center().y();
        const QPoint mark[] = {QPoint(cx - 5, cy), QPoint(cx - 2, cy + 4), QPoint(cx + 4, cy - 5)};
        painter.setPen(QPen(KVO_MENU_TEXT, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(mark, 3);
    }
    painter.restore();
}

QFont CKvoMenu::ItemFont()
{
    QFont font;
    font.setFamilies({"SimSun", "NSimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    // Two Chinese characters fit the 40-pixel menu of "按下  " after the
    // 10-pixel indent.
    font.setPixelSize(ITEM_FONT_PIXELS);
    return font;
}
