// The main window as the program's wiring holds it: made when it is first
// asked for (at once in the foreground, at the first show in the background),
// so that a driver waiting in the tray holds no window, no skin and no
// picture. What the tray, a second start and the quit signals ask of the
// window comes here; while there is no window the session carries it out
// alone (a profile chosen, the exit).
#pragma once

#include "shell/app/main_window.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <memory>
#include <optional>

class DriverSession;
class QtUi;
class SettingsItems;

class WindowOnDemand : public QObject {
    Q_OBJECT
public:
    // settings: the items the window menu shares with the tray's (none: the
    // window menu shows only its own).
    WindowOnDemand(DriverSession& session, QtUi& ui, SettingsItems* settings, QObject* parent = nullptr);
    ~WindowOnDemand() override;

    // The window, while one exists.
    MainWindow* Window() const { return m_window.get(); }
    // A window made now, its skin still to load (MainWindow::LoadSkin); the
    // one there is when there is one.
    MainWindow& Make();

    // The tray's show item and a second start: the window shown, made first
    // when there is none. A skin that fails to load then says so (as at a
    // start in the foreground) and the program goes on driving the mouse
    // from the tray; the next request tries again.
    void Show();
    // A click on the tray icon: a shown window hides, a hidden one (or none) shows.
    void Toggle();
    // The tray menu's profile item: the window asks about edits nobody saved
    // first; without one the session applies it.
    void ApplyProfile(int number);
    // The tray's exit: through the window's question about unsaved edits
    // when there is a window, else the session ends at once.
    void Exit();
    // A quit signal: the end without a question.
    void ShutDown();

signals:
    // The program ends with exitCode (1 after a failed start-up).
    void finished(int exitCode);
    // The window goes to the tray: the icon must be there to bring it back.
    void hidingToTray();

private:
    // Ends the session of a program that has no window.
    void EndWithoutWindow();
    // Hidden to the tray, the window is let go (unless something is open in
    // it): what it showed of its own is kept for the next one.
    void LetGo();
    // A window let go is made again (hidden) for what only it does: asking
    // about the edits nobody saved before another profile or the end. False
    // when no window was let go (a background start never shown: no edits).
    bool MadeAgain();

    DriverSession& m_session;
    QtUi& m_ui;
    SettingsItems* m_settings;
    std::unique_ptr<MainWindow> m_window;
    // A window let go and not deleted yet (deleted at the next turn).
    QPointer<MainWindow> m_leaving;
    std::optional<MainWindow::View> m_view;
    bool m_finished = false;
};
