// The main window: minimising, hiding to the tray and coming back, the
// tray's commands to the window, the window menu.
#include "shell/app/main_window.h"

#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/window/animation.h"
#include "core/window/event_lines.h"
#include "core/window/paint_plan.h"
#include "core/window/skin_files.h"
#include "core/window/window_shape.h"
#include "shell/app/about_dialog.h"
#include "shell/app/accessibility.h"
#include "shell/app/advanced_page.h"
#include "shell/app/dark_style.h"
#include "shell/app/qt_ui.h"
#include "shell/app/settings_items.h"
#include "shell/app/window_keys.h"
#include "shell/app/window_title.h"
#include "shell/controls/editable_list_box.h"
#include "shell/dialogs/picker_levels.h"
#include "shell/dialogs/warning_dialog.h"
#include "shell/painting/shaped_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHideEvent>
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
#include <malloc.h>

#include <algorithm>
#include <cstdio>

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
    emit hidingToTray();
    // Withdrawing the window is all X needs. Minimising it on the way would
    // keep the minimised state on the hidden window: shown again, it came
    // back iconic under a window manager (WM_STATE Iconic,
    // _NET_WM_STATE_HIDDEN) and, without one, kept the hidden flag, and
    // clearing the state while unmapped maps it with its old iconic hint.
    hide();
    emit hiddenToTray();
}

MainWindow::View MainWindow::SaveView() const
{
    View view;
    view.position = pos();
    view.pointer = m_pointer;
    view.pointer.hoverMain = view.pointer.hoverColor = view.pointer.hoverAdvanced = kNoHit;
    view.pointer.lastHoverMain = view.pointer.lastHoverColor = view.pointer.lastHoverAdvanced = kNoHit;
    view.pointer.pressed = false;
    view.advancedControls = m_controlsShown;
    if (m_controlsShown) {
        view.macroName = m_editMacroName->text();
        view.repeatCount = m_editRepeat->text();
        view.eventRow = m_listEvents->currentRow();
        const QWidget* controls[] = {m_editRepeat, m_editMacroName, m_listMacros, m_listEvents};
        for (int i = 0; i < 4; ++i)
            if (controls[i] == focusWidget())
                view.focusedControl = i;
    }
    return view;
}

void MainWindow::RestoreView(const View& view)
{
    move(view.position);
    m_pointer = view.pointer;
    if (m_program.animations.page.load() != kPageAdvanced)
        return;
    // The session still shows the advanced page: its controls as they were left.
    CreateChildControls();
    m_advanced->RefillMacroList();
    if (!view.advancedControls)
        return;
    m_editMacroName->setText(view.macroName);
    m_editRepeat->setText(view.repeatCount);
    if (view.eventRow >= 0 && view.eventRow < m_listEvents->count())
        m_listEvents->setCurrentRow(view.eventRow);
    QWidget* controls[] = {m_editRepeat, m_editMacroName, m_listMacros, m_listEvents};
    if (view.focusedControl >= 0 && view.focusedControl < 4)
        controls[view.focusedControl]->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);  // the painted entries had it
}

bool MainWindow::CanBeFreed() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || m_pointer.pickerOpen
        || m_pickerWindows.menu || m_askingAboutEdits || m_program.recorder.recording)
        return false;
    return !(m_listEvents && m_listEvents->IsEditing());
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window is still shown (as an icon) and keeps its face.
    if (event->spontaneous() || !m_painter)
        return;
    m_painter->Release();
    m_facePage = -1;
    m_dirty = QRegion();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible()) {
                if (QBackingStore* store = backingStore())
                    store->resize(QSize(1, 1));
            }
            malloc_trim(0);
        },
        Qt::QueuedConnection);
}

void MainWindow::ToggleFromTray()
{
    if (m_shutDown)
        return;
    if (isVisible() && !isMinimized())
        HideToTray();
    else
        ShowAndRestore();
}

void MainWindow::ApplyTrayProfile(int number)
{
    if (m_shutDown)
        return;
    FinishStartUp();
    // Edits on screen nobody saved are not thrown away without the user's word.
    if (!SettleUnsavedEditsAskingFirst())
        return;
    m_session.ApplyProfileNumber(number);
    RefreshFace();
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
    if (m_settings)
        m_settings->AddTo(menu, this);
    menu.addSeparator();
    menu.addAction(tr("最小化(&N)"), this, &MainWindow::Minimize);
    menu.addAction(tr("关闭(&C)"), this, &MainWindow::CloseAfterAsking);
    menu.exec(globalPos);
}
