#include "shell/app/tray_icon.h"

#include "core/device/applied_profile.h"
#include "core/program.h"
#include "core/session/driver_session.h"
#include "core/window/paint_plan.h"
#include "shell/app/dark_style.h"
#include "shell/app/program_icon.h"
#include "shell/app/settings_items.h"
#include "shell/app/window_title.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QMenu>

#include <optional>

TrayIcon::TrayIcon(DriverSession& session, SettingsItems& settings, QObject* parent)
    : QObject(parent), m_session(session), m_settings(settings)
{
    m_sessionListener = m_session.Subscribe([this](const SessionEvent& event) { SessionChanged(event); });
}

TrayIcon::~TrayIcon()
{
    m_session.Unsubscribe(m_sessionListener);
    delete m_tray;
    delete m_menu;
}

void TrayIcon::SessionChanged(const SessionEvent& event)
{
    switch (event.kind) {
    case SessionEvent::Kind::DriverStateChanged:
        if (event.phase == DriverPhase::Ended) {
            Remove();
            return;
        }
        // After the first frame, which the icon would only delay.
        if (event.phase == DriverPhase::Running && !m_tray)
            Show();
        UpdateToolTip();
        UpdateMenu();
        break;
    case SessionEvent::Kind::ProfileApplied:
    case SessionEvent::Kind::MouseGone:
    case SessionEvent::Kind::MouseBack:
    case SessionEvent::Kind::StatusText:
        UpdateToolTip();
        UpdateMenu();
        break;
    case SessionEvent::Kind::SaveFailed:
        break;
    }
}

void TrayIcon::Show()
{
    if (m_session.Ended())
        return;
    if (!m_tray)
        Build();
    UpdateToolTip();
    UpdateMenu();
    m_tray->show();
}

// The texts are the window's: their translations are kept under its name.
void TrayIcon::Build()
{
    m_tray = new QSystemTrayIcon(ProgramIcon());
    m_menu = new QMenu();
    // Every item is carried out from the event loop, after the menu (or the
    // D-Bus call that chose the item) is through: an item may end the
    // program or open a modal dialog.
    m_menu->addAction(QCoreApplication::translate("MainWindow", "显示界面(&S)"), this, &TrayIcon::showWindowRequested,
        Qt::QueuedConnection);
    m_menu->addSeparator();
    auto* profiles = new QActionGroup(m_menu);
    profiles->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int number = 1; number <= PROFILE_COUNT; ++number) {
        QAction* profile = m_menu->addAction(QCoreApplication::translate("MainWindow", "配置 %1(&%1)").arg(number));
        profile->setCheckable(true);
        profile->setActionGroup(profiles);
        connect(
            profile, &QAction::triggered, this, [this, number] { ChooseProfile(number); }, Qt::QueuedConnection);
        m_profiles[static_cast<size_t>(number - 1)] = profile;
    }
    m_menu->addSeparator();
    m_loginStart = m_settings.AddTo(*m_menu, nullptr);
    m_menu->addSeparator();
    m_menu->addAction(QCoreApplication::translate("MainWindow", "退出驱动(&X)"), this, &TrayIcon::exitRequested,
        Qt::QueuedConnection);
    // The marks say what is true when the menu opens: the start-at-login
    // entry may have been removed or written by hand since the last look.
    connect(m_menu, &QMenu::aboutToShow, this, &TrayIcon::UpdateMenu);
    // The look is given when the menu first opens: its style sheet (parsed,
    // and a style made for it) is no cost to a program that waits in the
    // tray all day, nor to its start-up.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (m_menu->styleSheet().isEmpty())
            m_menu->setStyleSheet(DarkStyleSheet());
    });
    // A real menu: an XEmbed tray shows it at the pointer in the program's
    // look, a StatusNotifier host (KDE, GNOME's AppIndicator, xfce4-panel)
    // gets it over D-Bus and draws it itself.
    m_tray->setContextMenu(m_menu);
    // Queued: the icon's own mouse handler (or D-Bus call) is still running
    // when it reports, and hiding or deleting the icon from there (exit)
    // frees what that handler works on.
    connect(m_tray, &QSystemTrayIcon::activated, this, &TrayIcon::Activated, Qt::QueuedConnection);
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
        // An XEmbed tray reports a double click as a click, a click and a
        // double click, a StatusNotifier host as two activations: what comes
        // within the double-click time of a toggle is that same request.
        if (m_toggle.isValid() && m_toggle.elapsed() < QApplication::doubleClickInterval())
            return;
        m_toggle.start();
        emit toggleWindowRequested();
        break;
    case QSystemTrayIcon::Context:
        // An XEmbed tray has shown the menu before it says so; a
        // StatusNotifier host that asks the program to show its menu
        // itself gets it at the pointer.
        if (m_menu && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void TrayIcon::ChooseProfile(int number)
{
    emit profileChosen(number);
    // A switch that was refused or held leaves the mark where it was.
    UpdateToolTip();
    UpdateMenu();
}

void TrayIcon::UpdateToolTip()
{
    if (!m_tray)
        return;
    QString tip = QCoreApplication::translate("MainWindow", kWindowTitle);
    if (const std::optional<int> number = m_session.AppliedProfileNumber())
        tip = QCoreApplication::translate("MainWindow", "%1 - 配置 %2").arg(tip, QString::number(*number));
    // The level the mouse is at now: DPI buttons move it between applies.
    const auto applied = m_session.State().applied.Get();
    if (applied->sent && applied->dpiLevel >= 0 && applied->dpiLevel < DPI_LEVEL_COUNT) {
        const int step = applied->dpiSteps[static_cast<size_t>(applied->dpiLevel)];
        tip = QCoreApplication::translate("MainWindow", "%1 - DPI %2（第 %3 档）")
                  .arg(tip)
                  .arg(DpiOfStep(step))
                  .arg(applied->dpiLevel + 1);
    }
    m_tray->setToolTip(tip);
}

void TrayIcon::UpdateMenu()
{
    if (!m_menu)
        return;
    const std::optional<int> current = m_session.AppliedProfileNumber();
    // Without the mouse there is nothing to apply a profile to.
    const bool mouse = m_session.State().device.IsPresent();
    for (int number = 1; number <= PROFILE_COUNT; ++number) {
        QAction* profile = m_profiles[static_cast<size_t>(number - 1)];
        profile->setChecked(current == number);
        profile->setEnabled(mouse);
    }
    m_loginStart->setChecked(m_settings.LoginStartEnabled());
}

bool TrayIcon::Visible() const
{
    return m_tray && m_tray->isVisible();
}

void TrayIcon::Remove()
{
    if (!m_tray)
        return;
    // The end comes from the event loop (the menu's exit is queued), never
    // from inside the icon's own handler.
    m_tray->hide();
    delete m_tray;
    m_tray = nullptr;
}
