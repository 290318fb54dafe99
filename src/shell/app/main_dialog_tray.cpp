// The main window: minimising, the tray icon and its menu, the window menu,
// showing the window again and the start-at-login item.
#include "shell/app/main_dialog.h"

#include "adapters/linux/user_folders.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/profile_transfer.h"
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
#include "shell/controls/kvo_menu.h"
#include "shell/controls/menus.h"
#include "shell/dialogs/menu_dlg.h"
#include "shell/dialogs/warning_dlg.h"
#include "shell/painting/shaped_window.h"

#include <QAction>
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

void CKVO_TarvoDlg::Minimize()
{
    showMinimized();
}

void CKVO_TarvoDlg::HideToTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray a hidden window could never be brought back.
        showMinimized();
        return;
    }
    EnsureTrayIcon();
    UpdateTrayToolTip();  // applies since it was made may have changed the profile
    m_tray->show();
    // Withdrawing the window is all X needs. Minimising it on the way would
    // keep the minimised state on the hidden window: shown again, it came
    // back iconic under a window manager (WM_STATE Iconic,
    // _NET_WM_STATE_HIDDEN) and, without one, kept the hidden flag, and
    // clearing the state while unmapped maps it with its old iconic hint.
    hide();
}

void CKVO_TarvoDlg::StartInBackground()
{
    if (m_shutDown)
        return;
    FinishStartUp();  // no frame is coming to wait for
    // Shown even without a tray: Qt embeds the icon when a tray appears
    // later, as it may at login; until then a second start shows the window.
    EnsureTrayIcon();
    m_tray->show();
}

void CKVO_TarvoDlg::EnsureTrayIcon()
{
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(ProgramIcon(), this);
        UpdateTrayToolTip();
        // Queued: the icon's own mouse handler is still running when it reports,
        // and hiding or deleting the icon from there (restore, exit) frees the
        // widget under that handler.
        connect(
            m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) {
                    RemoveTrayIcon();
                    ShowAndRestore();
                } else if (reason == QSystemTrayIcon::Context && m_menuTray) {
                    activateWindow();
                    // The mark says what the file says now: it may have been
                    // removed or written by hand since the last look.
                    QAction* loginStart = m_menuTray->FindCommand(ID_TRAY_LOGIN_START);
                    if (loginStart)
                        loginStart->setChecked(LoginStartEnabled());
                    const int id = m_menuTray->TrackPopupMenu(0, QCursor::pos());
                    if (id == ID_TRAY_SHOW)
                        OnTrayShow();
                    else if (id == ID_TRAY_EXIT)
                        OnTrayExit();
                    else if (id == ID_TRAY_LOGIN_START && loginStart)
                        SetLoginStartEnabled(loginStart->isChecked());
                    else if (id == ID_TRAY_PROGRAM_RULES && openProgramRules)
                        openProgramRules();
                }
            },
            Qt::QueuedConnection);
    }
}

void CKVO_TarvoDlg::UpdateTrayToolTip()
{
    if (!m_tray)
        return;
    const std::string current
        = ReadIniString(*m_program.ports.files, m_program.paths.configPath, "Init", "CurConfig", "", 5);
    const std::optional<int> number = NumberIn(current);
    m_tray->setToolTip(number ? tr("%1 - 配置 %2").arg(tr(kWindowTitle), QString::number(*number)) : tr(kWindowTitle));
}

void CKVO_TarvoDlg::RemoveTrayIcon()
{
    if (m_tray)
        m_tray->hide();
}

bool CKVO_TarvoDlg::TrayIconVisible() const
{
    return m_tray && m_tray->isVisible();
}

void CKVO_TarvoDlg::ShowAndRestore()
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

void CKVO_TarvoDlg::OnTrayShow()
{
    ShowAndRestore();
    RemoveTrayIcon();
}

void CKVO_TarvoDlg::OnTrayExit()
{
    ShutDown();
}

void CKVO_TarvoDlg::OnPowerResume()
{
    if (!m_shutDown && ApplyProfile(ApplyPartsOf(m_program)).startBlink)
        m_program.animations.StartBlinkThread(m_program.handover);
}

void CKVO_TarvoDlg::ShowAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CKVO_TarvoDlg::ShowSystemMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setStyleSheet(DarkStyleSheet());
    menu.addAction(tr("关于 KVO_Tarvo(&A)..."), this, &CKVO_TarvoDlg::ShowAbout);
    QAction* loginStart = menu.addAction(tr("登录时启动(&L)"));
    loginStart->setCheckable(true);
    loginStart->setChecked(LoginStartEnabled());
    connect(loginStart, &QAction::triggered, this, &CKVO_TarvoDlg::SetLoginStartEnabled);
    menu.addAction(tr("按程序切换配置(&P)..."), this, [this] {
        if (openProgramRules)
            openProgramRules();
    });
    menu.addSeparator();
    menu.addAction(tr("最小化(&N)"), this, &CKVO_TarvoDlg::Minimize);
    menu.addAction(tr("关闭(&C)"), this, &CKVO_TarvoDlg::ShutDown);
    menu.exec(globalPos);
}

void CKVO_TarvoDlg::SetLoginStart(std::string path, std::string entryText)
{
    m_loginStartPath = std::move(path);
    m_loginStartText = std::move(entryText);
}

bool CKVO_TarvoDlg::LoginStartEnabled() const
{
    return !m_loginStartPath.empty() && AutostartEntryPresent(m_loginStartPath);
}

void CKVO_TarvoDlg::SetLoginStartEnabled(bool enabled)
{
    if (m_loginStartPath.empty())
        return;
    const std::string problem
        = enabled ? WriteAutostartEntry(m_loginStartPath, m_loginStartText) : RemoveAutostartEntry(m_loginStartPath);
    if (!problem.empty())
        m_ui.MessageBox(problem);
}
