#include "shell/app/key_recorder.h"

#include "adapters/x11/vk_keymap.h"
#include "core/macros/virtual_keys.h"
#include "core/program.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

// From Xlib; its header's macros (KeyPress, None, ...) clash with Qt's names.
extern "C" int XFlush(_XDisplay* display);

namespace {

bool IsAltKey(uint8_t vk)
{
    return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
}

_XDisplay* X11Display()
{
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->display();
    return nullptr;
}

}  // namespace

uint8_t VirtualKeyOfKeyEvent(const QKeyEvent& event)
{
    const quint32 code = event.nativeScanCode();
    const auto keycode = static_cast<uint8_t>(code <= 0xFF ? code : 0);
    InputKey key = InputKey::NoKey;
    // The key code names the key whatever modifiers are held; the key symbol
    // of the event is already shifted ("exclam" for Shift+1).
    if (keycode != 0) {
        if (_XDisplay* display = X11Display())
            key = KeyOfXKeycode(display, keycode, event.nativeModifiers());
    }
    if (key == InputKey::NoKey)
        key = KeyOfKeysym(event.nativeVirtualKey());
    if (key == InputKey::NoKey && keycode != 0)
        key = KeyOfPositionKeycode(keycode);
    return WindowsKeyOf(key).virtualKey;
}

KeyMessage KeyMessageOf(const QKeyEvent& event)
{
    const bool press = event.type() == QEvent::KeyPress;
    // X repeats a held key as release and press pairs; Windows repeats the
    // press only, so the release half is no message at all.
    if (!press && event.isAutoRepeat())
        return {};
    const uint8_t vk = VirtualKeyOfKeyEvent(event);
    const bool altHeld = (event.modifiers() & Qt::AltModifier) != 0;
    const bool sys = vk == VK_F10 || (IsAltKey(vk) ? press : altHeld);
    uint32_t message;
    if (press)
        message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        message = sys ? WM_SYSKEYUP : WM_KEYUP;
    return {message, vk};
}

KeyRecorder::KeyRecorder(Program& program, QWidget* window, QObject* parent)
    : QObject(parent), m_program(program), m_window(window)
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        connect(app, &QCoreApplication::aboutToQuit, this, &KeyRecorder::ReleaseGrab);
    }
}

KeyRecorder::~KeyRecorder()
{
    ReleaseGrab();
}

RecordingChange KeyRecorder::Toggle(int macroListCount, int selection, std::u16string_view name)
{
    const RecordingChange change
        = ToggleRecording(m_program.recorder, m_program.macros, m_program.macroEdit, macroListCount, selection, name);
    if (change == RecordingChange::Started)
        Grab();
    else if (change == RecordingChange::Stopped)
        ReleaseGrab();
    NoteGrab();
    return change;
}

void KeyRecorder::Grab()
{
    if (m_grabbed || !m_window || !m_window->isVisible() || m_window->isMinimized())
        return;
    QWindow* window = m_window->windowHandle();
    // False on platforms without grabs and when another client holds the
    // keyboard; the recording then runs on the keys that reach us.
    m_grabbed = window && window->setKeyboardGrabEnabled(true);
}

void KeyRecorder::NoteGrab()
{
    m_program.recorder.windowKeysOnly = m_program.recorder.recording && !m_grabbed;
}

void KeyRecorder::ReleaseGrab()
{
    if (!m_grabbed)
        return;
    m_grabbed = false;
    if (m_window) {
        if (QWindow* window = m_window->windowHandle())
            window->setKeyboardGrabEnabled(false);
    }
    // The keyboard is free at once, not when the event loop next runs (it
    // may not run again when the program is quitting).
    if (_XDisplay* display = X11Display())
        XFlush(display);
}

bool KeyRecorder::HandleKeyEvent(QKeyEvent* event)
{
    // Under the grab every key belongs to the recorder, as under a hook that
    // passes nothing on; without it the fixed key rules decide.
    const bool swallowAll = m_grabbed;
    const KeyMessage key = KeyMessageOf(*event);
    if (key.message == 0 || key.vk == 0)
        return swallowAll;
    const KeyVerdict verdict = FilterMainWindowMessage(m_program.recorder, m_program.ports.clock, m_program.macros,
        m_program.macroEdit, key.message, key.vk, addEventLine);
    return swallowAll || verdict == KeyVerdict::Swallow;
}

bool KeyRecorder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key event reaches a window first and its widgets after; taking it
        // at the window sees each key once.
        if (m_program.recorder.recording && watched->isWindowType())
            return HandleKeyEvent(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::ShortcutOverride:
        // No shortcut of the window may act on a key that is being recorded.
        if (m_program.recorder.recording && m_grabbed) {
            event->accept();
            return true;
        }
        break;
    case QEvent::Hide:
        if (watched == m_window)
            ReleaseGrab();
        break;
    case QEvent::WindowStateChange:
        // X ends the grab of a window that leaves the screen; so do we.
        if (watched == m_window && m_window->isMinimized())
            ReleaseGrab();
        break;
    case QEvent::Expose:
        // Shown again during a recording: X grants a grab only to a window
        // that is on the screen.
        if (m_program.recorder.recording && !m_grabbed && m_window && watched == m_window->windowHandle()
            && m_window->windowHandle()->isExposed()) {
            Grab();
            // The status line says whether only this window's keys count.
            const bool before = m_program.recorder.windowKeysOnly;
            NoteGrab();
            if (m_program.recorder.windowKeysOnly != before)
                m_window->update();
        }
        break;
    default:
        break;
    }
    return false;
}
