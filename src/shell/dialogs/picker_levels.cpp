#include "shell/dialogs/picker_levels.h"

#include "core/macros/macro.h"
#include "core/window/keyboard.h"
#include "core/window/pointer.h"
#include "shell/painting/shaped_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace {

// Sizes of the shipped skin's picker masks, used when a skin lacks them.
constexpr QSize kDefaultMenuMask(150, kMenuRowCount * 30 + 1);
constexpr QSize kDefaultSubMenuMask(150, kSubMenuMaskRows * 30);

DialogImages LoadLevelImages(const QString& skinDir, const PickerImageFiles& files)
{
    return DialogImages{LoadSkinImage(skinDir + files.normal), LoadSkinImage(skinDir + files.over),
        LoadSkinImage(skinDir + files.down)};
}

// A Wayland client cannot place a top-level window, so there both levels are
// pop-ups placed relative to the window they belong to. A grabbing pop-up
// would need the serial of a fresh input event (a picker opened by an
// assistive tool has none, and the compositor would then place it as a
// top-level window anywhere), so they are the non-grabbing kind.
bool PickerIsPopup()
{
    return RunsOnWayland();
}

// Frameless windows above their owner. The second level never takes the
// keyboard, so Escape keeps reaching the first.
void MakePickerWindow(QWidget* w, bool takesFocus)
{
    Qt::WindowFlags flags = (PickerIsPopup() ? Qt::ToolTip : Qt::Tool) | Qt::FramelessWindowHint;
    if (!takesFocus) {
        flags |= Qt::WindowDoesNotAcceptFocus;
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    w->setWindowFlags(flags);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    w->setMouseTracking(true);
}

// The window shows only the rows: its size and outline are the image-sized
// rectangle of the level.
void ShapeWindow(QWidget* w, const PickerSize& size)
{
    const QSize visible(std::max(size.width, 1), std::max(size.height, 1));
    w->resize(visible);
    w->setMask(QRegion(0, 0, size.width, size.height));
}

QImage RenderLevel(const DialogImages& images, const SkinText& text, const PickerSize& size,
    const std::vector<std::string>& labels, int hoverRow, bool pressed, int currentRow)
{
    QImage canvas = FaceCanvas(images.normal, QSize(size.width, size.height));
    ExecuteDialogPlan(
        canvas, BuildPickerPaintPlan(size, labels, hoverRow, pressed, text.Measurer(), currentRow), images, text);
    return canvas;
}

// A non-grabbing pop-up gets no keyboard from the compositor: the keys keep
// reaching the owner window, and go on to the picker from there while it
// shows. Installed on the application after the window's own key handling,
// so it sees the keys first; it goes with the picker.
class PickerKeyForwarder : public QObject {
public:
    PickerKeyForwarder(PickerLevel* menu, QWidget* owner) : QObject(menu), m_menu(menu), m_owner(owner) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_owner || !m_menu->isVisible())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool ownersKey
            = widget ? widget->window() == m_owner : watched == static_cast<QObject*>(m_owner->windowHandle());
        if (!ownersKey)
            return false;
        QCoreApplication::sendEvent(m_menu, event);
        return true;
    }

private:
    PickerLevel* m_menu;
    QPointer<QWidget> m_owner;
};

}  // namespace

// ---------------------------------------------------------------- first level

PickerLevel::PickerLevel(QWidget* owner, const QString& skinDir, PickerContext picker, int editEntry)
    : QWidget(owner), m_skinDir(skinDir), m_picker(picker), m_editEntry(editEntry)
{
    MakePickerWindow(this, true);
    setWindowTitle(QStringLiteral("MainMenuDlg"));
    LoadSkin();
}

PickerLevel::~PickerLevel()
{
    // The second level is a child and goes with this window; a newer picker's
    // second level is not this one's to forget.
    const QPointer<PickerSubLevel>& sub = m_picker.windows.subMenu;
    if (!sub || sub->parentWidget() == this)
        m_picker.state.subMenuOpen = false;
}

void PickerLevel::LoadSkin()
{
    m_images = LoadLevelImages(m_skinDir, kMenuImages);
    const QSize mask = MaskSizeOr(m_skinDir + kMenuImages.mask, m_images.normal, kDefaultMenuMask);
    m_size = MenuSize(mask.width(), mask.height());
    ShapeWindow(this, m_size);
    m_picker.state.menuHover = kPickerNoRow;
    // A new picker starts without a highlight, so the first row the pointer
    // enters always repaints (and opens its second level).
    m_picker.state.menuLastHover = kPickerNoRow;
    m_picker.state.menuPressed = false;
}

PickerSubLevel* PickerLevel::SubMenu() const
{
    const QPointer<PickerSubLevel>& sub = m_picker.windows.subMenu;
    return sub && sub->parentWidget() == this ? sub.data() : nullptr;
}

QImage PickerLevel::Render() const
{
    std::vector<std::string> labels;
    for (int r = 1; r <= kMenuRowCount; ++r)
        labels.push_back(MenuRowLabel(m_picker.skin, r));
    return RenderLevel(m_images, m_text, m_size, labels, m_picker.state.menuHover, m_picker.state.menuPressed,
        MenuRowOfCode(EditedButtonFunction(m_picker.profile, m_editEntry), m_picker.macros.Count()));
}

void PickerLevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void PickerLevel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // With the button held Qt keeps sending moves here after the pointer
    // left; they belong to the window under the pointer instead.
    if (!rect().contains(pos)) {
        ForwardToSubMenu(event);
        return;
    }
    PickerState& state = m_picker.state;
    state.menuHover = PickerRowAt(pos.x(), pos.y(), m_size, kMenuHitRows);
    if (state.menuHover != state.menuLastHover) {
        update();
        state.menuLastHover = state.menuHover;
        UpdateSubMenu();
    }
}

void PickerLevel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_picker.state.menuPressed = true;
    update();
}

void PickerLevel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_picker.state.menuPressed = false;
    update();
    if (!rect().contains(event->position().toPoint())) {
        ForwardToSubMenu(event);
        return;
    }
    if (ChooseMenuRow(m_picker.profile, m_editEntry, m_picker.state.menuHover)) {
        close();
        emit chosen();
    }
}

void PickerLevel::hideEvent(QHideEvent* event)
{
    // The second level never outlives the first on screen.
    CloseSubMenu();
    QWidget::hideEvent(event);
}

std::string PickerLevel::RowLabel(int row) const
{
    return MenuRowLabel(m_picker.skin, row);
}

int PickerLevel::CurrentRow() const
{
    return MenuRowOfCode(EditedButtonFunction(m_picker.profile, m_editEntry), m_picker.macros.Count());
}

void PickerLevel::ActivateRow(int row)
{
    if (row < 1 || row > kMenuRowCount)
        return;
    HighlightRow(row);
    WalkWithKeys(Qt::Key_Return);
}

void PickerLevel::StartWithKeys()
{
    const int row = MenuRowOfCode(EditedButtonFunction(m_picker.profile, m_editEntry), m_picker.macros.Count());
    HighlightRow(row >= 1 && row <= kMenuRowCount ? row : 1);
}

void PickerLevel::HighlightRow(int row)
{
    PickerState& state = m_picker.state;
    state.menuHover = row;
    state.menuLastHover = row;
    update();
    // Unlike the pointer, a key on a group row does not open its second
    // level by itself: Right does.
    if (SubMenu() && m_subMenuGroup != row)
        CloseSubMenu();
}

void PickerLevel::OpenSubMenuWithKeys()
{
    if (!SubMenu())
        UpdateSubMenu();
    PickerSubLevel* sub = SubMenu();
    if (!sub)
        return;
    const int row = SubMenuRowOfCode(sub->Group(), EditedButtonFunction(m_picker.profile, m_editEntry), sub->Rows());
    sub->SetHoverRow(row >= 1 ? row : NextRow(kPickerNoRow, sub->Rows(), 1));
}

bool PickerLevel::WalkWithKeys(int key)
{
    PickerState& state = m_picker.state;
    PickerSubLevel* sub = SubMenu();
    // The second level has the keys once it shows a highlighted row.
    const bool inSub = sub && sub->HoverRow() >= 1 && sub->HoverRow() <= sub->Rows();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int delta = key == Qt::Key_Down ? 1 : -1;
        if (inSub)
            sub->SetHoverRow(NextRow(sub->HoverRow(), sub->Rows(), delta));
        else
            HighlightRow(NextRow(state.menuHover, kMenuRowCount, delta));
        return true;
    }
    case Qt::Key_Right:
        if (IsSubMenuGroup(state.menuHover))
            OpenSubMenuWithKeys();
        return true;
    case Qt::Key_Left:
        if (sub)
            CloseSubMenu();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (inSub) {
            sub->ChooseHovered();
        } else if (IsSubMenuGroup(state.menuHover)) {
            OpenSubMenuWithKeys();
        } else if (ChooseMenuRow(m_picker.profile, m_editEntry, state.menuHover)) {
            close();
            emit chosen();
        }
        return true;
    default:
        return false;
    }
}

void PickerLevel::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (WalkWithKeys(event->key()))
            return;
    }
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Escape closes the innermost open level.
    if (SubMenu()) {
        m_picker.state.menuHover = kPickerNoRow;
        m_picker.state.menuLastHover = kPickerNoRow;
        update();
        UpdateSubMenu();
    } else {
        close();
    }
}

void PickerLevel::ForwardToSubMenu(QMouseEvent* event)
{
    PickerSubLevel* sub = SubMenu();
    if (!sub)
        return;
    const QPointF global = event->globalPosition();
    const QPointF local = global - QPointF(sub->geometry().topLeft());
    if (!sub->rect().contains(local.toPoint()))
        return;
    QMouseEvent forwarded(event->type(), local, global, event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(sub, &forwarded);
}

void PickerLevel::CloseSubMenu()
{
    if (m_picker.state.subMenuOpen || m_picker.windows.subMenu) {
        m_picker.state.subMenuOpen = false;
        if (PickerSubLevel* sub = SubMenu()) {
            sub->hide();
            sub->deleteLater();
        }
        m_picker.windows.subMenu = nullptr;
    }
    m_subMenuGroup = kPickerNoRow;
}

void PickerLevel::UpdateSubMenu()
{
    // The shown second level stays while the pointer stays on its group row.
    if (SubMenu() && m_subMenuGroup == m_picker.state.menuHover)
        return;
    CloseSubMenu();
    const int group = m_picker.state.menuHover;
    if (!IsSubMenuGroup(group))
        return;
    const int macroCount = m_picker.macros.Count();
    // Without macros the macro group has nothing to list.
    if (SubMenuRowCount(group, macroCount) <= 0)
        return;
    const QRect frame = geometry();
    auto* sub = new PickerSubLevel(this, m_skinDir, m_picker, group, m_editEntry);
    connect(sub, &PickerSubLevel::chosen, this, &PickerLevel::SubLevelChosen);
    m_picker.windows.subMenu = sub;
    m_picker.state.subMenuOpen = true;
    m_subMenuGroup = group;
    sub->move(frame.left() + m_size.width, SubMenuTop(frame.top(), m_size.rowHeight, group, macroCount));
    sub->show();
}

void PickerLevel::SubLevelChosen()
{
    // The second level's choice closes both (the second goes with the
    // first's hide), then the owner learns of it.
    close();
    emit chosen();
}

// ---------------------------------------------------------------- second level

PickerSubLevel::PickerSubLevel(QWidget* owner, const QString& skinDir, PickerContext picker, int group, int editEntry)
    : QWidget(owner), m_picker(picker), m_group(group), m_editEntry(editEntry)
{
    MakePickerWindow(this, false);
    LoadSkin(skinDir);
}

void PickerSubLevel::LoadSkin(const QString& skinDir)
{
    m_images = LoadLevelImages(skinDir, kSubMenuImages);
    const QSize mask = MaskSizeOr(skinDir + kSubMenuImages.mask, m_images.normal, kDefaultSubMenuMask);
    const int rows = SubMenuRowCount(m_group, m_picker.macros.Count());
    if (rows >= 0)
        m_picker.state.subMenuRows = rows;
    m_rows = std::max(rows, 0);
    m_size = SubMenuSize(mask.width(), mask.height(), m_rows);
    ShapeWindow(this, m_size);
    m_hoverRow = kPickerNoRow;
    // As for the first level: the first row entered always shows its highlight.
    m_picker.state.subMenuLastHover = kPickerNoRow;
    m_pressed = false;
}

QImage PickerSubLevel::Render() const
{
    std::vector<std::string> labels;
    for (int r = 1; r <= m_rows; ++r)
        labels.push_back(SubMenuRowLabel(m_picker.skin, m_picker.macros, m_group, r));
    return RenderLevel(m_images, m_text, m_size, labels, m_hoverRow, m_pressed,
        SubMenuRowOfCode(m_group, EditedButtonFunction(m_picker.profile, m_editEntry), m_rows));
}

void PickerSubLevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void PickerSubLevel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Moves outside arrive only while the button is held; the row under the
    // pointer is then another window's business.
    if (!rect().contains(pos))
        return;
    m_hoverRow = PickerRowAt(pos.x(), pos.y(), m_size, m_rows);
    if (m_hoverRow != m_picker.state.subMenuLastHover) {
        update();
        m_picker.state.subMenuLastHover = m_hoverRow;
    }
}

void PickerSubLevel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    update();
}

void PickerSubLevel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    update();
    // A release outside this level, or before the pointer reached a row,
    // chooses nothing.
    if (!rect().contains(event->position().toPoint()))
        return;
    ChooseHovered();
}

std::string PickerSubLevel::RowLabel(int row) const
{
    return SubMenuRowLabel(m_picker.skin, m_picker.macros, m_group, row);
}

int PickerSubLevel::CurrentRow() const
{
    return SubMenuRowOfCode(m_group, EditedButtonFunction(m_picker.profile, m_editEntry), m_rows);
}

void PickerSubLevel::SetHoverRow(int row)
{
    m_hoverRow = row;
    m_picker.state.subMenuLastHover = row;
    update();
}

bool PickerSubLevel::ChooseHovered()
{
    if (!ChooseSubMenuRow(m_picker.state, m_picker.profile, m_editEntry, m_group, m_hoverRow, m_rows))
        return false;
    hide();
    emit chosen();
    return true;
}

void PickerSubLevel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && parentWidget()) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- opening and closing

void OpenPickerAt(QWidget* owner, const QString& skinDir, PickerContext picker, int editEntry, PopupPoint at)
{
    ClosePickerWindows(picker.windows);
    auto* level = new PickerLevel(owner, skinDir, picker, editEntry);
    picker.windows.menu = level;
    if (owner) {
        // The owner shows the new function name at once.
        QObject::connect(level, &PickerLevel::chosen, owner, [owner] { owner->repaint(); });
        // The keyboard goes back to the owner, as from any pop-up; without a
        // window manager nobody else would give it back.
        QObject::connect(level, &QObject::destroyed, owner, [owner] {
            if (owner->isVisible() && QApplication::activeWindow() == nullptr)
                owner->activateWindow();
        });
    }
    level->move(at.x, at.y);
    level->show();
    if (PickerIsPopup()) {
        if (owner)
            qApp->installEventFilter(new PickerKeyForwarder(level, owner->window()));
    } else {
        level->activateWindow();
    }
}

void ClosePickerWindows(PickerWindows& windows)
{
    if (windows.menu)
        windows.menu->close();
    windows.menu = nullptr;
}
