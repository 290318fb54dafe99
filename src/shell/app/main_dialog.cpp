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
#include "shell/painting/large_image.h"
#include "shell/painting/shaped_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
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

// The resources live in a static library; they must be registered by name.
static void InitResources()
{
    Q_INIT_RESOURCE(kvo);
}

namespace {

// The udev rule to copy into /etc: the installed one beside the program's
// prefix, else the one of the source tree the program was built from.
std::string UdevRulePath()
{
    const QString installed
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/udev/rules.d/60-kvo-tarvo.rules");
    if (QFileInfo::exists(installed))
        return installed.toStdString();
    return "data/udev/60-kvo-tarvo.rules";
}

}  // namespace

QIcon ProgramIcon()
{
    // Named as PNG and with no guessing, the reader takes Qt's own PNG
    // decoder; a plain QIcon(path) loads every image format plugin (SVG
    // included) first, which was a noticeable part of the start-up.
    QImageReader reader(QStringLiteral(":/kvo/icon.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

CKVO_TarvoDlg::CKVO_TarvoDlg(Program& program, QtUi& ui, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_program(program), m_ui(ui),
      m_listener(ListenerPartsOf(program)), m_action(ApplyPartsOf(program), program.animations)
{
    InitResources();
    // The whole face is painted, so no background is filled in first. Not
    // marked opaque, though: Qt paints an opaque window apart from the see-
    // through child controls it holds, and the advanced page's switch then
    // drew the controls' area (and the controls) twice in one paint.
    setAttribute(Qt::WA_NoSystemBackground);
    PrepareShapedWindow(*this);
    setMouseTracking(true);
    // The window itself takes the keyboard: its painted entries are walked with Tab.
    setFocusPolicy(Qt::StrongFocus);
    m_keys = new WindowKeys(*this);
    InstallAccessibility();
    setWindowIcon(ProgramIcon());
    m_advanced = new CAdvancedPage(m_program, this, this);
    // A refill adds its lines one by one: one look at the face on the next
    // turn repaints only what they changed (the key counters), not the window.
    m_advanced->faceChanged = [this] {
        if (m_faceRefreshQueued)
            return;
        m_faceRefreshQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_faceRefreshQueued = false;
                RefreshFace();
            },
            Qt::QueuedConnection);
    };
    m_program.animations.SetScheduler(&m_animationScheduler);
    m_ui.SetWindow(this);
    // A worker's request already woke this thread: painting at once spares
    // the event loop a second round for the posted paint.
    m_ui.SetRefresh([this] { RefreshFace(true); });
    m_ui.SetStartFolder(QString::fromStdString(program.paths.appDir));
}

CKVO_TarvoDlg::~CKVO_TarvoDlg()
{
    StopWorkers();
    m_program.animations.SetScheduler(nullptr);
    m_ui.SetRefresh(nullptr);
    m_ui.SetWindow(nullptr);
    // The picker is a child window and would otherwise outlive
    // m_pickerWindows, which it reads as it goes.
    delete m_pickerWindows.menu.data();
}

bool CKVO_TarvoDlg::OnInitDialog(bool waitForMouse)
{
    // The workers start before the mouse is opened; until then the listener
    // waits for a discovery and the action thread for an event.
    m_listener.Start();
    m_action.Start();
    m_workersStarted = true;
    m_program.animations.StartBlinkThread(m_program.handover);

    setWindowTitle(tr(kWindowTitle));
    m_painter = std::make_unique<SkinPainter>(QString::fromStdString(m_program.paths.skinDir));

    if (!LoadSkinLayout(m_program.skin, m_program.ports, m_program.paths.skinDir)) {
        ShutDown();
        return false;
    }
    RemoveStaleSaveFiles(*m_program.ports.files, m_program.paths.appDir);  // left by a save that a kill interrupted
    LoadStartProfile(m_program.profile, m_program.ports, m_program.paths);
    MakeControlRects(m_program.skin);
    if (!LoadWarningLayout(m_program.skin, m_program.ports, m_program.paths.skinDir) || !LoadWindowShape()) {
        ShutDown();
        return false;
    }
    m_program.macros.Load(m_program.ports, m_program.paths.macroFile);
    m_pointer.pickerOpen = false;

    m_menuMacro = std::make_unique<CKvoMenu>();
    m_menuMacro->LoadMenu(IDR_MENU_MACRO);
    m_menuMacro->ChangeToOwnerDraw();
    m_advanced->SetMacroMenu(m_menuMacro.get());
    m_program.macroEdit.eventRow = LastEventRow(m_program.macros, m_program.macros.Current());
    m_menuTray = std::make_unique<CKvoMenu>();
    m_menuTray->LoadMenu(IDR_MENU_TRAY);
    m_menuTray->ChangeToOwnerDraw();

    if (!m_program.device.Open()) {
        // A mouse that is there but refuses this user is not to be plugged
        // in: the user hears which node, why, and how to let it open.
        const auto state = m_program.device.Snapshot();
        std::string refused;
        if (!state->deniedPath.empty()) {
            refused = MouseRefusedMessage(state->deniedPath, std::strerror(state->deniedError), UdevRulePath());
            LogLine(m_program.ports.log, "device", LogLevel::Warning, refused);
        }
        if (waitForMouse) {
            // Started at login before the mouse was plugged in: nobody is
            // there to answer a message box, so the program waits in the
            // tray (a refused mouse opens once the rule is in and it is
            // plugged in again).
            m_program.device.AwaitArrival();
            return true;
        }
        m_ui.MessageBox(refused.empty() ? tr("请插入【岚枢】USB鼠标").toStdString() : refused);
        ShutDown();
        return false;
    }
    m_startApplyPending = true;
    return true;
}

void CKVO_TarvoDlg::FinishStartUp()
{
    if (!m_startApplyPending || m_shutDown)
        return;
    m_startApplyPending = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ApplyProfile(ApplyPartsOf(m_program)).startBlink)
        m_program.animations.StartBlinkThread(m_program.handover);
    RefreshFace();
}

bool CKVO_TarvoDlg::event(QEvent* event)
{
    // Nothing the user does reaches the window before the mouse has its profile.
    if (m_startApplyPending && event->isInputEvent())
        FinishStartUp();
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        // The face is the skin's and the child controls take every colour
        // from the dark style sheet, the same in an active window as in an
        // inactive one: Qt's repaint of the whole window (and the lists'
        // repaint of their lines) for the other palette group would only be
        // a wasted paint and flush at each click into or out of the window.
        return true;
    }
    if (event->type() == QEvent::UpdateRequest) {
        // State that changed since the last request (the LED preview's first
        // step right after a switch to the colour page) joins the paint that
        // is about to be made; found only inside it, it would need a paint
        // and a flush of its own.
        RefreshFace();
    }
    return QWidget::event(event);
}

bool CKVO_TarvoDlg::LoadWindowShape()
{
    const std::string path = m_program.paths.skinDir + kSkinMaskImage;
    QImage mask = ReadImageFile(QString::fromStdString(path));
    if (!mask.isNull())
        mask = mask.convertToFormat(QImage::Format_RGB32);
    MaskView view;
    if (!mask.isNull()) {
        view.width = mask.width();
        view.height = mask.height();
        view.pixels = reinterpret_cast<const uint32_t*>(mask.constBits());
        view.strideInPixels = static_cast<int32_t>(mask.bytesPerLine() / 4);
    }
    WindowShape& shape = m_program.shape;
    if (!InstallWindowShape(shape, m_program.ports.ui, m_program.skin, mask.isNull() ? nullptr : &view, path))
        return false;
    setFixedSize(shape.width, shape.height);
    setMask(ToQRegion(shape.window));
    return true;
}

// ---------------------------------------------------------------- painting

QImage CKVO_TarvoDlg::RenderCanvas()
{
    if (!m_painter)
        return QImage();
    PaintState state = CapturePaintState(m_program, m_pointer);
    state.focusRing = m_keys->Ring();
    return m_painter->Render(m_program.skin, state, QSize(m_program.shape.width, m_program.shape.height));
}

void CKVO_TarvoDlg::RefreshFace(bool now)
{
    if (!m_painter)
        return;
    PaintState state = CapturePaintState(m_program, m_pointer);
    state.focusRing = m_keys->Ring();
    AnnounceWindowChanges(*this);
    // What the screen shows is the kept image of the page last painted (and
    // what is still to paint, in m_dirty): a switch repaints only where the
    // new page differs from it.
    const QImage* shown = m_painter->Composed(m_facePage);
    const QImage before = state.page != m_facePage && shown ? *shown : QImage();
    QRegion changed = m_painter->Update(m_program.skin, state, size());
    if (state.page != m_facePage) {
        const QImage* next = m_painter->Composed(state.page);
        changed = before.isNull() || !next ? QRegion(rect()) : DifferingArea(before, *next);
        m_facePage = state.page;
    }
    // Outside the outline nothing is ever painted, so an area there would
    // stay asked for and bring a paint (and a flush) after every other one.
    changed &= mask().isEmpty() ? QRegion(rect()) : mask();
    if (changed.isEmpty())
        return;
    m_dirty += changed;
    if (now && isVisible())
        repaint(m_dirty);
    else
        update(changed);
}

void CKVO_TarvoDlg::paintEvent(QPaintEvent* event)
{
    // A choice in the picker's second level asks the first level to close.
    CloseMenuDlgIfAsked(m_program.picker, m_pickerWindows);
    // State changed without a request (or this is an expose): the kept image
    // follows first, and what changed outside this paint is asked for.
    RefreshFace();
    const QRegion region = event->region();
    m_dirty -= region;
    if (!m_dirty.isEmpty())
        update(m_dirty);
    QPainter painter(this);
    const QImage* face = m_painter ? m_painter->Composed(m_facePage) : nullptr;
    if (!face || face->isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    ClipToOutline(painter, *this, region);
    // Only the asked-for area is copied, and from memory.
    for (const QRect& r : region)
        painter.drawImage(r.topLeft(), *face, r);
    if (m_startApplyPending && !m_startApplyQueued) {
        // Queued, so that this frame reaches the screen first.
        m_startApplyQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { FinishStartUp(); }, Qt::QueuedConnection);
    }
}

void CKVO_TarvoDlg::Invalidate(bool paintRegionOnly)
{
    // Child widgets paint themselves over their parent, so the paint region
    // that spares them is the changed area here too.
    (void)paintRegionOnly;
    RefreshFace();
}

// ---------------------------------------------------------------- pointer

void CKVO_TarvoDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    const QPoint p = event->position().toPoint();
    PointerParts parts = Parts();
    Execute(OnMouseMove(parts, m_pointer, p.x(), p.y()));
}

void CKVO_TarvoDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_keys->OnPointerPress();
        // X sends no motion when a window appears under a still pointer, so the
        // hover values may still say "nowhere" (set when the window was hidden)
        // and the click would start a drag instead of hitting the entry.
        PointerParts parts = Parts();
        Execute(OnMouseMove(parts, m_pointer, p.x(), p.y()));
        Execute(OnLButtonDown(parts, m_pointer, p.x(), p.y(), WindowOrigin()));
    } else if (event->button() == Qt::RightButton && m_program.animations.page.load() != kPageAdvanced) {
        // The frameless window has no system menu of its own; a right click
        // on an empty spot opens ours. On the advanced page the right button
        // belongs to the event list's menu.
        const int page = m_program.animations.page.load();
        const SkinLayout& skin = m_program.skin;
        const bool empty
            = HitTest(p.x(), p.y(), skin.mainRects, page == kPageMain ? kMainDpiSliderLast : kMainStripLast) == kNoHit
            && (page != kPageColour || HitTest(p.x(), p.y(), skin.colorRects, kColourHoverLast) == kNoHit);
        if (empty)
            ShowSystemMenu(event->globalPosition().toPoint());
    }
}

void CKVO_TarvoDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
    const QPoint p = event->position().toPoint();
    PointerParts parts = Parts();
    Execute(OnLButtonUp(parts, m_pointer, p.x(), p.y()));
}

void CKVO_TarvoDlg::ClickByKey(int32_t x, int32_t y)
{
    PointerParts parts = Parts();
    Execute(OnMouseMove(parts, m_pointer, x, y));
    Execute(OnLButtonDown(parts, m_pointer, x, y, WindowOrigin()));
    if (m_shutDown)
        return;
    Execute(OnLButtonUp(parts, m_pointer, x, y));
    // The hover goes back to what the real pointer is over.
    if (isVisible() && !isMinimized()) {
        const QPoint p = mapFromGlobal(QCursor::pos());
        Execute(OnMouseMove(parts, m_pointer, p.x(), p.y()));
    }
    // A picker the key opened is walked with the keys.
    if (m_pickerWindows.menu && m_pickerWindows.menu->isVisible())
        m_pickerWindows.menu->StartWithKeys();
}

void CKVO_TarvoDlg::BeginWindowDrag(int32_t x, int32_t y)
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

void CKVO_TarvoDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::AltModifier) {
        ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    // Esc and Enter never close the window; everything else is ignored too.
    event->accept();
}

void CKVO_TarvoDlg::focusInEvent(QFocusEvent*)
{
    // Qt repaints a focused window whole for its focus frame; this face
    // shows the keyboard's place with its own ring, so only what that
    // changed is repainted.
    RefreshFace();
}

void CKVO_TarvoDlg::focusOutEvent(QFocusEvent*)
{
    RefreshFace();
}

void CKVO_TarvoDlg::closeEvent(QCloseEvent* event)
{
    // Alt+F4, the taskbar's close and the session's close all end here.
    if (!m_shutDown) {
        event->ignore();
        ShutDown();
        return;
    }
    event->accept();
}

void CKVO_TarvoDlg::ShutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // A start-up that ends here is a failed one (an unplug comes only after a
    // successful start).
    const bool started
        = m_painter && (m_program.device.IsPresent() || m_program.device.IsUnplugged() || m_program.device.IsAwaited());
    // Alt may be held by a shortcut the driver was sending.
    SendShutdownKeyUps(m_program.ports.input);
    RemoveTrayIcon();
    if (m_program.device.IsWriteHandleOpen())
        SendFeatureReport(m_program.device, CMD_HOST_EXIT, 0, 0);
    if (SystemShell* shell = m_program.ports.shell) {
        if (shell->GetPointerSpeed())
            shell->SetPointerSpeed(10);
    }
    EndWindow(started ? 0 : 1);
}

void CKVO_TarvoDlg::OnDeviceChange(const std::string& path, bool arrived)
{
    FinishStartUp();
    switch (m_program.device.OnDeviceChange(path, arrived)) {
    case DeviceChange::None:
        break;
    case DeviceChange::Removed:
        OnDeviceRemoved();
        break;
    case DeviceChange::Back:
        OnDeviceArrived();
        break;
    case DeviceChange::Arrived:
        OnAwaitedDeviceArrived();
        break;
    }
}

void CKVO_TarvoDlg::OnAwaitedDeviceArrived()
{
    // The mouse a background start waited for: it gets what the start-up
    // would have sent it, the profile on screen.
    if (m_shutDown)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ApplyProfile(ApplyPartsOf(m_program)).startBlink)
        m_program.animations.StartBlinkThread(m_program.handover);
    RefreshFace();
}

void CKVO_TarvoDlg::OnDeviceRemoved()
{
    // The window and every unsaved edit stay; the status line says the mouse
    // is gone, the listener waits for the next discovery, and a macro being
    // played lets go of what it holds.
    if (m_shutDown)
        return;
    StopRunningMacro(m_program.handover, m_program.ports.clock);
    RefreshFace();
}

void CKVO_TarvoDlg::OnDeviceArrived()
{
    // The mouse forgot its profile: it gets the one last applied, not the
    // edits made since, and the driver waits for the run click as after an
    // apply.
    if (m_shutDown)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ResendAppliedProfile(ApplyPartsOf(m_program)).startBlink)
        m_program.animations.StartBlinkThread(m_program.handover);
    RefreshFace();
}

void CKVO_TarvoDlg::StopWorkers()
{
    m_ui.ReleaseWaiters();
    if (Clock* clock = m_program.ports.clock)
        clock->Interrupt();
    if (m_workersStarted) {
        m_listener.Stop();
        m_action.Stop();
        m_workersStarted = false;
    }
    m_program.animations.StopThreads();
}

void CKVO_TarvoDlg::EndWindow(int exitCode)
{
    StopWorkers();
    DestroyChildControls();
    if (m_tray) {
        delete m_tray;
        m_tray = nullptr;
    }
    hide();
    close();
    emit finished(exitCode);
}

// ---------------------------------------------------------------- pointer commands

void CKVO_TarvoDlg::Execute(const WindowCommands& commands)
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

void CKVO_TarvoDlg::ExecuteOne(const WindowCommand& c)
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
        OpenMenuDlg(
            this, QString::fromStdString(m_program.paths.skinDir), Picker(), m_pointer.editEntry, m_pointer.popup);
        break;
    case Kind::ClosePicker:
        CloseMenuDlg(m_pickerWindows);
        break;
    case Kind::AskWarning:
        Execute(OnWarningAnswer(m_pointer,
            RunWarningDlg(
                QString::fromStdString(m_program.paths.skinDir), m_program.skin, m_program.warning, m_pointer.popup)));
        break;
    case Kind::AskReset: {
        PointerParts parts = Parts();
        Execute(OnResetAnswer(parts, m_pointer, ConfirmReset()));
        break;
    }
    case Kind::AddMacro:
        m_advanced->OnAddMacro();
        break;
    case Kind::DeleteMacro:
        m_advanced->OnDeleteMacro();
        break;
    case Kind::ApplyRepeatCount:
        m_advanced->OnApplyRepeatCount();
        break;
    case Kind::ToggleRepeatMode:
        m_advanced->OnToggleRepeatMode();
        break;
    case Kind::ToggleRecording:
        m_advanced->ToggleRecording();
        break;
    }
}

PopupPoint CKVO_TarvoDlg::WindowOrigin()
{
    const QPoint p = mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
}

PointerParts CKVO_TarvoDlg::Parts()
{
    return PointerParts{m_program.ports, m_program.skin, m_program.device, m_program.animations, m_program.profile,
        m_program.paths, m_program.applied, m_program.handover, m_program.macros};
}

PickerContext CKVO_TarvoDlg::Picker()
{
    return PickerContext{m_program.skin, m_program.picker, m_pickerWindows, m_program.profile, m_program.macros};
}

bool CKVO_TarvoDlg::ConfirmReset()
{
    if (resetQuestion)
        return resetQuestion();
    QMessageBox box(QMessageBox::Warning, QtUi::Caption(),
        tr("恢复默认将改写全部5个配置和宏文件 Macro.dat，当前的设置和宏将丢失。\n是否继续？"), QMessageBox::NoButton,
        this);
    box.setStyleSheet(DarkStyleSheet());
    QPushButton* proceed = box.addButton(tr("继续(&C)"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(tr("取消"), QMessageBox::RejectRole);
    // Cancel is the default: Return and Esc keep the user's profiles.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == proceed;
}
