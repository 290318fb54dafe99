// The main window's pointer: mouse events and keyboard clicks turned into
// the window rules' commands, and those commands carried out.
#include "shell/app/main_window.h"

#include "core/program.h"
#include "core/window/skin_files.h"
#include "shell/app/advanced_page.h"
#include "shell/app/qt_ui.h"
#include "shell/app/window_keys.h"
#include "shell/controls/popup_menu.h"
#include "shell/dialogs/picker_levels.h"
#include "shell/dialogs/warning_dialog.h"
#include "shell/painting/shaped_window.h"

#include <QCursor>
#include <QListWidget>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

// ---------------------------------------------------------------- pointer

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    const QPoint p = event->position().toPoint();
    PointerParts parts = Parts();
    Execute(MoveTo(parts, m_pointer, p.x(), p.y()));
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_keys->PointerPressed();
        // X sends no motion when a window appears under a still pointer, so the
        // hover values may still say "nowhere" (set when the window was hidden)
        // and the click would start a drag instead of hitting the entry.
        PointerParts parts = Parts();
        Execute(MoveTo(parts, m_pointer, p.x(), p.y()));
        Execute(PressAt(parts, m_pointer, p.x(), p.y(), WindowOrigin()));
    } else if (event->button() == Qt::RightButton) {
        // The frameless window has no system menu of its own; a right click
        // on an empty spot opens ours. The advanced page's lists and edits
        // are widgets of their own: their clicks never come here (the event
        // list has its own menu).
        const int page = m_program.animations.page.load();
        const SkinLayout& skin = m_model.skin;
        const bool empty
            = HitTest(p.x(), p.y(), skin.mainRects, page == kPageMain ? kMainDpiSliderLast : kMainStripLast) == kNoHit
            && (page != kPageColour || HitTest(p.x(), p.y(), skin.colorRects, kColourHoverLast) == kNoHit)
            && (page != kPageAdvanced || HitTest(p.x(), p.y(), skin.advancedRects, kAdvancedHoverLast) == kNoHit);
        if (empty)
            ShowSystemMenu(event->globalPosition().toPoint());
    }
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
    const QPoint p = event->position().toPoint();
    PointerParts parts = Parts();
    Execute(ReleaseAt(parts, m_pointer, p.x(), p.y()));
}

void MainWindow::ClickByKey(int32_t x, int32_t y)
{
    PointerParts parts = Parts();
    Execute(MoveTo(parts, m_pointer, x, y));
    Execute(PressAt(parts, m_pointer, x, y, WindowOrigin()));
    if (m_shutDown)
        return;
    Execute(ReleaseAt(parts, m_pointer, x, y));
    // The hover goes back to what the real pointer is over.
    if (isVisible() && !isMinimized()) {
        const QPoint p = mapFromGlobal(QCursor::pos());
        Execute(MoveTo(parts, m_pointer, p.x(), p.y()));
    }
    // A picker the key opened is walked with the keys.
    if (m_pickerWindows.menu && m_pickerWindows.menu->isVisible())
        m_pickerWindows.menu->StartWithKeys();
}

void MainWindow::BeginWindowDrag(int32_t x, int32_t y)
{
    if (QWindow* window = windowHandle(); window && window->startSystemMove())
        return;
    // A Wayland client cannot move its own window: only the compositor's move
    // does, and when it refuses there is nothing to follow.
    if (RunsOnWayland())
        return;
    // No window manager took the move: follow the pointer until release.
    m_dragging = true;
    m_dragOffset = QPoint(x, y);
    grabMouse();
}

// ---------------------------------------------------------------- pointer commands

void MainWindow::Execute(const WindowCommands& commands)
{
    // A page that shows or hides the child controls changes the whole
    // window: with updates held until the end, the controls' own show,
    // polish and refill requests join the window's one paint instead of
    // each reaching the screen as a flush of its own.
    const bool holdUpdates = m_executeDepth == 0 && updatesEnabled()
        && std::any_of(commands.begin(), commands.end(), [](const WindowCommand& c) {
               return c.kind == WindowCommand::Kind::CreateChildControls
                   || c.kind == WindowCommand::Kind::DestroyChildControls;
           });
    if (holdUpdates) {
        setUpdatesEnabled(false);
        m_repaintNow = true;
    }
    ++m_executeDepth;
    for (const WindowCommand& c : commands)
        ExecuteOne(c);
    if (m_executeDepth == 1 && m_layoutControls && m_controlsShown) {
        // The lists would lay out their lines from a timer after the paint
        // and draw themselves again; laid out now, the one paint shows them.
        m_layoutControls = false;
        m_listMacros->doItemsLayout();
        m_listEvents->doItemsLayout();
    }
    if (--m_executeDepth == 0 && m_repaintNow) {
        // One synchronous paint of what changed, however many the list asked for.
        m_repaintNow = false;
        if (holdUpdates)
            setUpdatesEnabled(true);
        RefreshFace();
        if (!m_dirty.isEmpty() && !holdUpdates)
            repaint(m_dirty);
    }
}

void MainWindow::ExecuteOne(const WindowCommand& c)
{
    using Kind = WindowCommand::Kind;
    switch (c.kind) {
    case Kind::Repaint:
        Invalidate(c.paintRegionOnly);
        break;
    case Kind::RepaintNow:
        m_repaintNow = true;
        break;
    case Kind::BeginDrag:
        BeginWindowDrag(c.x, c.y);
        break;
    case Kind::Minimize:
        Minimize();
        break;
    case Kind::HideToTray:
        HideToTray();
        break;
    case Kind::CreateChildControls:
        CreateChildControls();
        break;
    case Kind::DestroyChildControls:
        HideChildControls();
        break;
    case Kind::RefillMacroList:
        m_advanced->RefillMacroList();
        break;
    case Kind::OpenPicker:
        OpenPickerAt(
            this, QString::fromStdString(m_program.paths.skinDir), Picker(), m_pointer.editEntry, m_pointer.popup);
        break;
    case Kind::ClosePicker:
        ClosePickerWindows(m_pickerWindows);
        break;
    case Kind::AskWarning:
        Execute(WarningAnswered(m_pointer,
            RunWarningDialog(
                QString::fromStdString(m_program.paths.skinDir), m_model.skin, m_model.warning, m_pointer.popup)));
        break;
    case Kind::AskReset: {
        PointerParts parts = Parts();
        Execute(ResetAnswered(parts, m_pointer, m_ui.WindowDialogs().ConfirmReset(this)));
        break;
    }
    case Kind::AskUnsavedEdits: {
        PointerParts parts = Parts();
        Execute(UnsavedEditsAnswered(parts, m_pointer, AskAboutUnsavedEdits()));
        break;
    }
    case Kind::AskFile: {
        const std::optional<std::string> path = m_ui.ChooseFile(c.file);
        PointerParts parts = Parts();
        Execute(FileChosen(parts, m_pointer, c.file.choice, path));
        break;
    }
    case Kind::AddMacro:
        m_advanced->AddMacro();
        break;
    case Kind::DeleteMacro:
        m_advanced->DeleteMacro();
        break;
    case Kind::ApplyRepeatCount:
        m_advanced->ApplyRepeatCount();
        break;
    case Kind::ToggleRepeatMode:
        m_advanced->ToggleRepeatMode();
        break;
    case Kind::ToggleRecording:
        m_advanced->ToggleRecording();
        break;
    }
}

PopupPoint MainWindow::WindowOrigin()
{
    const QPoint p = mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
}

PointerParts MainWindow::Parts()
{
    return PointerParts{m_program.ports, m_model.skin, m_program.device, m_program.animations, m_program.profile,
        m_program.paths, m_program.applied, m_program.handover, m_program.macros, m_program.applyFollowUp};
}

PickerContext MainWindow::Picker()
{
    return PickerContext{m_model.skin, m_model.picker, m_pickerWindows, m_program.profile, m_program.macros};
}

UnsavedAnswer MainWindow::AskAboutUnsavedEdits()
{
    if (m_askingAboutEdits)
        return UnsavedAnswer::Cancel;
    m_askingAboutEdits = true;
    const UnsavedAnswer answer = m_ui.WindowDialogs().AskAboutUnsavedEdits(this, m_program.profile.number);
    m_askingAboutEdits = false;
    return answer;
}

bool MainWindow::SettleUnsavedEditsAskingFirst()
{
    if (m_askingAboutEdits)
        return false;
    PointerParts parts = Parts();
    return !HasUnsavedEdits(parts) || SettleUnsavedEdits(parts, AskAboutUnsavedEdits());
}

void MainWindow::CloseAfterAsking()
{
    if (!m_shutDown && SettleUnsavedEditsAskingFirst())
        ShutDown();
}
