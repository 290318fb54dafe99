/*
 * Turns key presses into actions on the main window. An event filter on the whole application
 * catches each press aimed at the window or its children and first checks for the window menu
 * keys. Other presses go to HandleKey, which maps the event to a Key, passes it to KeyPressed with
 * the page, the focused control and the shared keyboard state, and carries out the outcome. A
 * press that maps to no Key or has no outcome is left to the widget it was meant for.
 */
#include "shell/app/window_keys.h"

#include "core/profile/profile.h"
#include "core/program.h"
#include "core/window/animation.h"
#include "shell/app/main_window.h"
#include "shell/dialogs/picker_levels.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include <optional>

namespace {

std::optional<Key> KeyOf(const QKeyEvent* event)
{
    // The mask drops the keypad modifier, so Enter and the arrows on the keypad match like the
    // main ones.
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    if (mods & Qt::ControlModifier) {
        if (mods & (Qt::AltModifier | Qt::MetaModifier))
            return std::nullopt;
        const bool shift = mods & Qt::ShiftModifier;
        // Qt usually reports Shift+Tab as Key_Backtab, but Tab with Shift held is accepted too.
        // This must come before the test that turns away all other Ctrl+Shift keys.
        if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift))
            return Key::PreviousPage;
        if (key == Qt::Key_Tab)
            return Key::NextPage;
        if (shift)
            return std::nullopt;
        // Profile1 to Profile5 must stay consecutive in Key: Ctrl+3 gives Profile1 + 2, which is
        // Profile3.
        if (key >= Qt::Key_1 && key <= Qt::Key_5)
            return static_cast<Key>(static_cast<int>(Key::Profile1) + (key - Qt::Key_1));
        if (key == Qt::Key_S)
            return Key::Save;
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return Key::Apply;
        return std::nullopt;
    }
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)))
        return Key::BackTab;
    if (mods & Qt::ShiftModifier)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Tab:
        return Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_Space:
        return Key::Space;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Down:
        return Key::Down;
    default:
        return std::nullopt;
    }
}

bool IsShortcut(Key key)
{
    // Relies on the order of Key: the Ctrl shortcuts stand from Profile1 on, the plain keys before
    // it.
    return key >= Key::Profile1;
}

// The keys of the window menu: Alt+Space, which most window managers keep
// for their own, and the keys of a context menu, Shift+F10 and the Menu key.
bool OpensWindowMenu(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    return (event->key() == Qt::Key_Space && mods == Qt::AltModifier)
        || (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)
        || (event->key() == Qt::Key_Menu && mods == Qt::NoModifier);
}

}  // namespace

WindowKeys::WindowKeys(MainWindow& window) : QObject(&window), m_window(window)
{
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys()
{
    // qApp is null once the application object is gone, and there is then no filter to remove.
    if (qApp)
        qApp->removeEventFilter(this);
}

SkinRect WindowKeys::Ring() const
{
    Program& program = m_window.State();
    if (FocusedControl() != -1)
        return {};
    return FocusRing(m_window.Model().skin, program.profile, m_state, program.animations.page.load());
}

void WindowKeys::PointerPressed()
{
    if (m_state.ring) {
        m_state.ring = false;
        Repaint();
    }
}

void WindowKeys::Repaint()
{
    m_window.Execute({WindowCommand{WindowCommand::Kind::Repaint}});
}

// The order matters: eventFilter takes 0 and 1 for the edit boxes, and KeyPressed's focusControl
// is looked up here. Any other index, -1 included, gives null.
QWidget* WindowKeys::Control(int index) const
{
    switch (index) {
    case 0:
        return m_window.EditRepeat();
    case 1:
        return m_window.EditMacroName();
    case 2:
        return m_window.ListMacros();
    case 3:
        return m_window.ListEvents();
    default:
        return nullptr;
    }
}

int WindowKeys::FocusedControl() const
{
    QWidget* focus = QApplication::focusWidget();
    // No focus at all, as when the application is inactive, also counts as the window's own.
    if (!focus || focus == &m_window)
        return -1;
    for (int k = 0; k < 4; ++k) {
        QWidget* control = Control(k);
        if (control && (control == focus || control->isAncestorOf(focus)))
            return k;
    }
    return -2;
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys of other windows (the picker, message boxes) are theirs.
    if (!widget || widget->window() != &m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The two edit boxes keep Shift+F10 and the Menu key for their own menu.
    const int control = FocusedControl();
    const bool editing = control == 0 || control == 1 || control == -2;
    // Space gets past OpensWindowMenu only with Alt alone, so Alt+Space opens the menu even from
    // an edit box.
    if (OpensWindowMenu(key) && (!editing || key->key() == Qt::Key_Space)) {
        m_window.ShowSystemMenu(m_window.mapToGlobal(QPoint(0, 0)));
        return true;
    }
    return HandleKey(key);
}

bool WindowKeys::HandleKey(QKeyEvent* event)
{
    const std::optional<Key> key = KeyOf(event);
    if (!key)
        return false;
    const int control = FocusedControl();
    // A widget of its own inside a control (an in-place editor) keeps every
    // key but the shortcuts.
    if (control == -2 && !IsShortcut(*key))
        return false;
    Program& program = m_window.State();
    const int page = program.animations.page.load();
    // KeyPressed sees -2 as -1; only shortcuts get this far with -2.
    const KeyOutcome out
        = KeyPressed(m_window.Model().skin, program.profile, m_state, page, *key, control < 0 ? -1 : control);
    switch (out.kind) {
    case KeyOutcome::Kind::None:
        return false;
    case KeyOutcome::Kind::FocusMoved:
        // A focusControl of -1 finds no widget and hands the keyboard back to the window. An index
        // whose control is null leaves the focus where it is.
        if (QWidget* target = Control(out.focusControl))
            target->setFocus(Qt::TabFocusReason);
        else if (out.focusControl < 0 && QApplication::focusWidget() != &m_window)
            m_window.setFocus(Qt::TabFocusReason);
        Repaint();
        break;
    case KeyOutcome::Kind::Click:
        m_window.ClickByKey(out.point.x, out.point.y);
        break;
    case KeyOutcome::Kind::GoToPage: {
        PointerParts parts = m_window.Parts();
        m_window.Execute(GoToPage(parts, m_window.Pointer(), out.page));
        // The controls of the page left are gone; the window keeps the keyboard.
        if (FocusedControl() != -1)
            m_window.setFocus(Qt::OtherFocusReason);
        Repaint();
        break;
    }
    case KeyOutcome::Kind::Save:
        SaveProfile(program.profile, program.ports, program.paths.configPath, program.profile.number);
        Repaint();
        break;
    }
    event->accept();
    return true;
}
