// The main window's keys: Tab and Shift+Tab through the page's entries and
// child controls, Enter and Space as a click on the focused entry, the arrows
// in radio groups and sliders, and the Ctrl shortcuts. It watches every key
// press meant for the window or one of its child controls (an application
// event filter sees them before the child does), asks the core's keyboard
// rules what the key means and carries it out through the window's own
// pointer handlers.
#pragma once

#include "core/window/keyboard.h"

#include <QObject>

class MainWindow;
class QKeyEvent;
class QWidget;

class WindowKeys : public QObject {
    Q_OBJECT
public:
    explicit WindowKeys(MainWindow& window);
    ~WindowKeys() override;

    const KeyboardState& State() const { return m_state; }
    // The ring's place for the next repaint (empty when it does not show).
    SkinRect Ring() const;
    // A pointer press hides the ring until the next key that moves it.
    void PointerPressed();
    // The child control (0 to 3) that has the keyboard, or -1 when the window
    // itself has it; -2 when some other widget of the window has it.
    int FocusedControl() const;
    // The window's key handling, for a key event that reached it.
    bool HandleKey(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Control(int index) const;
    void Repaint();

    MainWindow& m_window;
    KeyboardState m_state;
};
