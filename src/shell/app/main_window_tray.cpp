// The main window: minimising, the tray icon (there for as long as the
// program runs) and its menu, the window menu, showing the window again and
// the start-at-login item.
#include "shell/app/main_window.h"

#include "adapters/files/user_folders.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/profile_transfer.h"
#include "core/device/remote_command.h"
#include "core/device/reports.h"
#include "core/engine/animation.h"
#include "core/engine/event_lines.h"
#include "core/engine/system_actions.h"
#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/skin/paint_plan.h"
#include "core/skin/skin_files.h"
#include "core/skin/window_shape.h"
#include "shell/app/about_dialog.h"
#include "shell/app/accessibility.h"
#include "shell/app/advanced_page.h"
#include "shell/app/dark_style.h"
#include "shell/app/qt_ui.h"
#include "shell/app/window_keys.h"
#include "shell/app/window_title.h"
#include "shell/controls/editable_list_box.h"
#include "shell/dialogs/picker_levels.h"
#include "shell/dialogs/warning_dialog.h"
#include "shell/painting/shaped_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

// ---------------------------------------------------------------- window commands

void MainWindow::Minimize()
{
    showMinimized();
}

void MainWindow::HideToTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray a hidden window could never be brought back.
        showMinimized();
        return;
    }
    ShowTrayIcon();
    // Withdrawing the window is all X needs. Minimising it on the way would
    // keep the minimised state on the hidden window: shown again, it came
    // back iconic under a window manager (WM_STATE Iconic,
    // _NET_WM_STATE_HIDDEN) and, without one, kept the hidden flag, and
    // clearing the state while unmapped maps it with its old iconic hint.
    hide();
}

void MainWindow::StartInBackground()
{
    if (m_shutDown)
        return;
    FinishStartUp();  // no frame is coming to wait for
    // Shown even without a tray: Qt embeds the icon when a tray appears
    // later, as it may at login; until then a second start shows the window.
    ShowTrayIcon();
}

void MainWindow::ShowTrayIcon()
{
    if (m_shutDown)
        return;
    EnsureTrayIcon();
    UpdateTrayToolTip();
    UpdateTrayMenu();
    m_tray->show();
}

void MainWindow::EnsureTrayIcon()
{
    if (m_tray)
        return;
    m_tray = new QSystemTrayIcon(ProgramIcon(), this);
    BuildTrayMenu();
    // A real menu: an XEmbed tray shows it at the pointer in the program's
    // look, a StatusNotifier host (KDE, GNOME's AppIndicator, xfce4-panel)
    // gets it over D-Bus and draws it itself.
    m_tray->setContextMenu(m_trayMenu);
    // Queued: the icon's own mouse handler (or D-Bus call) is still running
    // when it reports, and hiding or deleting the icon from there (exit)
    // frees what that handler works on.
    connect(m_tray, &QSystemTrayIcon::activated, this, &MainWindow::TrayActivated, Qt::QueuedConnection);
}

void MainWindow::BuildTrayMenu()
{
    m_trayMenu = new QMenu(this);
    m_trayMenu->setStyleSheet(DarkStyleSheet());
    // Every item is carried out from the event loop, after the menu (or the
    // D-Bus call that chose the item) is through: an item may end the
    // program or open a modal dialog.
    m_trayMenu->addAction(tr("显示界面(&S)"), this, &MainWindow::ShowAndRestore, Qt::QueuedConnection);
    m_trayMenu->addSeparator();
    auto* profiles = new QActionGroup(m_trayMenu);
    profiles->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int number = 1; number <= PROFILE_COUNT; ++number) {
        QAction* profile = m_trayMenu->addAction(tr("配置 %1(&%1)").arg(number));
        profile->setCheckable(true);
        profile->setActionGroup(profiles);
        connect(
            profile, &QAction::triggered, this, [this, number] { ApplyTrayProfile(number); }, Qt::QueuedConnection);
        m_trayProfiles[static_cast<size_t>(number - 1)] = profile;
    }
    m_trayMenu->addSeparator();
    m_trayLoginStart = AddSettingsItems(*m_trayMenu);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("退出驱动(&X)"), this, &MainWindow::ExitFromTray, Qt::QueuedConnection);
    // The marks say what is true when the menu opens: the start-at-login
    // entry may have been removed or written by hand since the last look.
    connect(m_trayMenu, &QMenu::aboutToShow, this, &MainWindow::UpdateTrayMenu);
}

QAction* MainWindow::AddSettingsItems(QMenu& menu)
{
    QAction* loginStart = menu.addAction(tr("登录时启动(&L)"));
    loginStart->setCheckable(true);
    loginStart->setChecked(LoginStartEnabled());
    connect(loginStart, &QAction::triggered, this, &MainWindow::SetLoginStartEnabled, Qt::QueuedConnection);
    menu.addAction(
        tr("按程序切换配置(&P)..."), this, [this] { emit programRulesAsked(); }, Qt::QueuedConnection);
    return loginStart;
}

void MainWindow::TrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
        ToggleFromTray();
        break;
    case QSystemTrayIcon::Context:
        // An XEmbed tray has shown the menu before it says so; a
        // StatusNotifier host that asks the program to show its menu
        // itself gets it at the pointer.
        if (m_trayMenu && !m_trayMenu->isVisible())
            m_trayMenu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void MainWindow::ToggleFromTray()
{
    if (m_shutDown)
        return;
    // An XEmbed tray reports a double click as a click, a click and a double
    // click, a StatusNotifier host as two activations: what comes within the
    // double-click time of a toggle is that same request.
    if (m_trayToggle.isValid() && m_trayToggle.elapsed() < QApplication::doubleClickInterval())
        return;
    m_trayToggle.start();
    if (isVisible() && !isMinimized())
        HideToTray();
    else
        ShowAndRestore();
}

std::optional<int> MainWindow::AppliedProfileNumber() const
{
    const std::string current
        = ReadIniString(*m_program.ports.files, m_program.paths.configPath, "Init", "CurConfig", "", 5);
    return NumberIn(current);
}

void MainWindow::UpdateTrayToolTip()
{
    if (!m_tray)
        return;
    QString tip = tr(kWindowTitle);
    if (const std::optional<int> number = AppliedProfileNumber())
        tip = tr("%1 - 配置 %2").arg(tip, QString::number(*number));
    // The level the mouse is at now: DPI buttons move it between applies.
    const auto applied = m_program.applied.Get();
    if (applied->sent && applied->dpiLevel >= 0 && applied->dpiLevel < DPI_LEVEL_COUNT) {
        const int step = applied->dpiSteps[static_cast<size_t>(applied->dpiLevel)];
        tip = tr("%1 - DPI %2（第 %3 档）").arg(tip).arg(DpiOfStep(step)).arg(applied->dpiLevel + 1);
    }
    m_tray->setToolTip(tip);
}

void MainWindow::UpdateTrayMenu()
{
    if (!m_trayMenu)
        return;
    const std::optional<int> current = AppliedProfileNumber();
    // Without the mouse there is nothing to apply a profile to.
    const bool mouse = m_program.device.IsPresent();
    for (int number = 1; number <= PROFILE_COUNT; ++number) {
        QAction* profile = m_trayProfiles[static_cast<size_t>(number - 1)];
        profile->setChecked(current == number);
        profile->setEnabled(mouse);
    }
    m_trayLoginStart->setChecked(LoginStartEnabled());
}

void MainWindow::FollowAppliedProfile()
{
    if (!m_tray)
        return;
    const uint64_t generation = m_program.applied.Get()->generation;
    if (generation == m_trayGeneration)
        return;
    m_trayGeneration = generation;
    UpdateTrayToolTip();
    UpdateTrayMenu();
}

void MainWindow::ApplyTrayProfile(int number)
{
    if (m_shutDown)
        return;
    FinishStartUp();
    // Edits on screen nobody saved are not thrown away without the user's word.
    if (!SettleUnsavedEditsAskingFirst()) {
        UpdateTrayMenu();
        return;
    }
    // The script command's switch: the profile chosen and applied.
    RemoteRequest request;
    request.verb = RemoteVerb::Profile;
    request.profile = number;
    const RemoteOutcome outcome = CarryOutRequest(request, ApplyPartsOf(m_program), {});
    if (outcome.startBlink)
        m_program.animations.StartBlink(m_program.handover);
    if (!outcome.answer.ok || !outcome.answer.text.empty())
        m_ui.MessageBox(outcome.answer.text);
    UpdateTrayToolTip();
    UpdateTrayMenu();
    RefreshFace();
}

void MainWindow::RemoveTrayIcon()
{
    if (m_tray)
        m_tray->hide();
}

bool MainWindow::TrayIconVisible() const
{
    return m_tray && m_tray->isVisible();
}

void MainWindow::ShowAndRestore()
{
    if (m_shutDown)
        return;
    // A Wayland client can neither raise its window nor take it out of the
    // compositor's minimised state (which the compositor does not even
    // report); mapped anew, the window shows on top.
    if (isVisible() && RunsOnWayland()) {
        hide();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    // Minimised from the window menu and then asked for: a window manager
    // needs the request to bring the icon back.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void MainWindow::ExitFromTray()
{
    CloseAfterAsking();
}

void MainWindow::ResumeAfterSleep()
{
    if (!m_shutDown && ApplyProfile(ApplyPartsOf(m_program)).startBlink)
        m_program.animations.StartBlink(m_program.handover);
}

void MainWindow::ShowAbout()
{
    AboutWindow about(this);
    about.exec();
}

void MainWindow::ShowSystemMenu(const QPoint& globalPos)
{
    // The tray menu's look and groups: a separator between groups, every
    // item with its key, the end last.
    QMenu menu(this);
    menu.setStyleSheet(DarkStyleSheet());
    menu.addAction(tr("关于 KVO_Tarvo(&A)..."), this, &MainWindow::ShowAbout);
    menu.addSeparator();
    AddSettingsItems(menu);
    menu.addSeparator();
    menu.addAction(tr("最小化(&N)"), this, &MainWindow::Minimize);
    menu.addAction(tr("关闭(&C)"), this, &MainWindow::CloseAfterAsking);
    menu.exec(globalPos);
}

void MainWindow::SetLoginStart(std::string path, std::string entryText)
{
    m_loginStartPath = std::move(path);
    m_loginStartText = std::move(entryText);
}

bool MainWindow::LoginStartEnabled() const
{
    return !m_loginStartPath.empty() && AutostartEntryPresent(m_loginStartPath);
}

void MainWindow::SetLoginStartEnabled(bool enabled)
{
    if (m_loginStartPath.empty())
        return;
    const std::string problem
        = enabled ? WriteAutostartEntry(m_loginStartPath, m_loginStartText) : RemoveAutostartEntry(m_loginStartPath);
    if (!problem.empty())
        m_ui.MessageBox(problem);
}
