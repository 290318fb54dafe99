// The tray icon: a view of the driver session, there from the end of the
// start-up until the session ends. Its tooltip names the profile last
// applied and the DPI level the mouse is at; its menu shows the window,
// chooses a profile, holds the shared settings items and exits. What it
// asks of the window goes out as signals the application connects.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSystemTrayIcon>

#include <array>
#include <cstddef>

#include "core/profile/profile.h"

class DriverSession;
class QAction;
class QMenu;
class SettingsItems;
struct SessionEvent;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(DriverSession& session, SettingsItems& settings, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Shows the icon (made on first use) with its tooltip and marks; shown
    // even without a tray, where Qt embeds it once one appears. Nothing once
    // the session ended.
    void Show();
    bool Visible() const;
    void UpdateToolTip();
    // The marks: the profile last applied, the start at login; the profiles
    // can be chosen while the mouse is there.
    void UpdateMenu();
    QSystemTrayIcon* Icon() const { return m_tray; }
    QMenu* Menu() const { return m_menu; }

signals:
    void showWindowRequested();
    // A click or double click on the icon: show a hidden window, hide a shown one.
    void toggleWindowRequested();
    // The menu's profile item; the tray marks what was applied once it returns.
    void profileChosen(int number);
    void exitRequested();

private:
    void SessionChanged(const SessionEvent& event);
    void Build();
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void ChooseProfile(int number);
    void Remove();

    DriverSession& m_session;
    SettingsItems& m_settings;
    std::size_t m_sessionListener = 0;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
    std::array<QAction*, PROFILE_COUNT> m_profiles{};
    QAction* m_loginStart = nullptr;
    QElapsedTimer m_toggle;  // since the last show or hide from the tray
};
