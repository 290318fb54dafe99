// The main window: the advanced page's four child controls, made on the
// page's first visit and then shown and hidden with it.
#include "shell/app/main_window.h"

#include "adapters/files/user_folders.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/profile_transfer.h"
#include "core/device/reports.h"
#include "core/engine/system_actions.h"
#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/window/animation.h"
#include "core/window/event_lines.h"
#include "core/window/skin_files.h"
#include "core/window/window_shape.h"
#include "shell/app/about_dialog.h"
#include "shell/app/accessibility.h"
#include "shell/app/advanced_page.h"
#include "shell/app/dark_style.h"
#include "shell/app/qt_ui.h"
#include "shell/app/window_keys.h"
#include "shell/app/window_title.h"
#include "shell/controls/editable_list_box.h"
#include "shell/controls/menus.h"
#include "shell/controls/popup_menu.h"
#include "shell/dialogs/picker_levels.h"
#include "shell/dialogs/warning_dialog.h"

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

namespace {

// Builds the advanced page's two line edits and two lists over the painted skin, at the rectangles
// the skin gives, and keeps them as children of the window between visits. Creation hands them to
// the advanced page object; leaving the page only hides them and remembers which one had the
// focus, and the next visit shows the same widgets with their text intact. The shown flag, not the
// pointers, tells the rest of the window whether the controls are in use. Deleting them is a
// separate step that detaches the page object first.
QRect ToQRect(const EdgeRect& r)
{
    // Right and bottom are taken as exclusive edges: left 10 and right 110 give a width of 100.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

// ---------------------------------------------------------------- advanced page

void MainWindow::StyleControl(QWidget* control)
{
    control->setFont(SkinFont());
    control->setStyleSheet(DarkListStyleSheet());
    // A child made after its parent is already visible stays hidden until it is shown explicitly.
    control->show();
}

void MainWindow::CreateChildControls()
{
    // The four are made and deleted together, so the first pointer answers for all of them.
    if (m_editRepeat) {
        for (QWidget* control : {static_cast<QWidget*>(m_editRepeat), static_cast<QWidget*>(m_editMacroName),
                 static_cast<QWidget*>(m_listMacros), static_cast<QWidget*>(m_listEvents)})
            control->show();
        // The caret comes back where the page was left.
        if (m_controlFocus)
            m_controlFocus->setFocus(Qt::OtherFocusReason);
        m_controlsShown = true;
        // Execute reads this at the end of the outermost command list and lays out both lists
        // before the paint.
        m_layoutControls = true;
        return;
    }
    m_controlsShown = true;
    m_editRepeat = new QLineEdit(this);
    m_editRepeat->setObjectName("EditRepeat");
    m_editRepeat->setAlignment(Qt::AlignCenter);
    m_editRepeat->setGeometry(ToQRect(m_model.skin.repeatEdit));
    StyleControl(m_editRepeat);

    m_editMacroName = new QLineEdit(this);
    m_editMacroName->setObjectName("EditMacroName");
    m_editMacroName->setAlignment(Qt::AlignCenter);
    m_editMacroName->setGeometry(ToQRect(m_model.skin.macroNameEdit));
    StyleControl(m_editMacroName);

    m_listMacros = new QListWidget(this);
    m_listMacros->setObjectName("ListMacros");
    m_listMacros->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listMacros->setGeometry(ToQRect(m_model.skin.macroList));
    StyleControl(m_listMacros);

    m_listEvents = new EditableListBox(this);
    m_listEvents->setObjectName("ListEvents");
    m_listEvents->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listEvents->setGeometry(ToQRect(m_model.skin.eventList));
    StyleControl(m_listEvents);
    // The lists are still empty here; filling them is left to RefillMacroList, which RestoreView
    // calls right after this method.
    m_advanced->AttachControls(m_editRepeat, m_editMacroName, m_listMacros, m_listEvents);
    NameChildControls(m_model.skin, m_editRepeat, m_editMacroName, m_listMacros, m_listEvents);
    m_layoutControls = true;
}

// The DestroyChildControls command runs this method, not the one of that name, so the widgets
// survive a page switch.
void MainWindow::HideChildControls()
{
    if (!m_editRepeat)
        return;
    // Cleared first, so that ListEvents() and its siblings already return null while the edit ends
    // and the page is left.
    m_controlsShown = false;
    {
        // As if the list had gone: an open line edit ends unapplied, unreported.
        const QSignalBlocker quiet(m_listEvents.data());
        m_listEvents->EndEdit(false);
    }
    m_advanced->PageLeft();
    // Read before the hiding below, because Qt moves the focus on when the focused widget is
    // hidden.
    QWidget* focus = focusWidget();
    m_controlFocus = focus && focus != this && isAncestorOf(focus) ? focus : nullptr;
    for (QWidget* control : {static_cast<QWidget*>(m_editRepeat), static_cast<QWidget*>(m_editMacroName),
             static_cast<QWidget*>(m_listMacros), static_cast<QWidget*>(m_listEvents)})
        control->hide();
}

void MainWindow::DestroyChildControls()
{
    m_controlsShown = false;
    // Detached before the deletes, so the page object is not left with pointers to freed widgets.
    if (m_advanced)
        m_advanced->AttachControls(nullptr, nullptr, nullptr, nullptr);
    // Deleting clears the QPointer, so a later CreateChildControls builds anew; if the page was
    // never visited, these deletes do nothing.
    delete m_editRepeat.data();
    delete m_editMacroName.data();
    delete m_listMacros.data();
    delete m_listEvents.data();
}
