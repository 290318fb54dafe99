#include "shell/app/main_window.h"

#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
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
#include "shell/app/program_icon.h"
#include "shell/app/qt_ui.h"
#include "shell/app/window_keys.h"
#include "shell/app/window_title.h"
#include "shell/controls/editable_list_box.h"
#include "shell/controls/menus.h"
#include "shell/controls/popup_menu.h"
#include "shell/dialogs/picker_levels.h"
#include "shell/dialogs/warning_dialog.h"
#include "shell/painting/large_image.h"
#include "shell/painting/shaped_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <algorithm>
#include <cstdio>

// The resources live in a static library; they must be registered by name.
static void InitResources()
{
    Q_INIT_RESOURCE(kvo);
}

MainWindow::MainWindow(DriverSession& session, QtUi& ui, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_session(session), m_program(session.State()), m_ui(ui)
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
    m_advanced = new AdvancedPage(m_program, this, m_ui.WindowDialogs(), this);
    // A refill adds its lines one by one: one look at the face on the next
    // turn repaints only what they changed (the key counters), not the window.
    connect(m_advanced, &AdvancedPage::faceChanged, this, [this] {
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
    });
    m_ui.SetWindow(this);
    // A worker's request already woke this thread: painting at once spares
    // the event loop a second round for the posted paint.
    m_ui.SetRefresh([this] { RefreshFace(true); });
    m_sessionListener = m_session.Subscribe([this](const SessionEvent& event) { SessionChanged(event); });
    m_session.SetPromptShown([this] { return isVisible(); });
}

MainWindow::~MainWindow()
{
    m_session.SetPromptShown(nullptr);
    m_session.Unsubscribe(m_sessionListener);
    m_ui.SetRefresh(nullptr);
    m_ui.SetWindow(nullptr);
    // The picker is a child window and would otherwise outlive
    // m_pickerWindows, which it reads as it goes.
    delete m_pickerWindows.menu.data();
}

bool MainWindow::LoadSkin()
{
    setWindowTitle(tr(kWindowTitle));
    m_painter = std::make_unique<SkinPainter>(QString::fromStdString(m_program.paths.skinDir));
    if (!LoadSkinLayout(m_model.skin, m_program.ports, m_program.paths.skinDir))
        return false;
    MakeControlRects(m_model.skin);
    return LoadWarningLayout(m_model.skin, m_program.ports, m_program.paths.skinDir) && LoadWindowShape();
}

void MainWindow::FinishStartUp()
{
    if (!m_shutDown)
        m_session.FinishStartUp();
}

void MainWindow::SessionChanged(const SessionEvent& event)
{
    if (m_shutDown)
        return;
    switch (event.kind) {
    case SessionEvent::Kind::ProfileApplied:
    case SessionEvent::Kind::MouseGone:
    case SessionEvent::Kind::MouseBack:
        RefreshFace();
        break;
    case SessionEvent::Kind::DriverStateChanged:
        if (event.phase == DriverPhase::Running && !m_startUpAnnounced) {
            m_startUpAnnounced = true;
            RefreshFace();
        }
        break;
    case SessionEvent::Kind::StatusText:
        update();
        break;
    case SessionEvent::Kind::SaveFailed:
        // Told through the Ui port as the save failed.
        break;
    }
}

bool MainWindow::event(QEvent* event)
{
    // Nothing the user does reaches the window before the mouse has its profile.
    if (event->isInputEvent() && m_session.StartUpPending())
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

bool MainWindow::LoadWindowShape()
{
    const std::string path = m_program.paths.skinDir + kSkinMaskImage;
    // No image larger than the skin needs is decoded: the mask by what the
    // skin's hot spots span, the others by the window the mask gives.
    const ImageSizeLimit limit = SkinMaskLimit(m_model.skin);
    QString refused;
    QImage mask = ReadImageFile(QString::fromStdString(path), QSize(limit.width, limit.height), &refused);
    if (!refused.isEmpty()) {
        m_ui.MessageBox(refused.toStdString());
        return false;
    }
    if (!mask.isNull())
        mask = mask.convertToFormat(QImage::Format_RGB32);
    MaskView view;
    if (!mask.isNull()) {
        view.width = mask.width();
        view.height = mask.height();
        view.pixels = reinterpret_cast<const uint32_t*>(mask.constBits());
        view.strideInPixels = static_cast<int32_t>(mask.bytesPerLine() / 4);
    }
    WindowShape& shape = m_model.shape;
    if (!InstallWindowShape(
            shape, m_program.ports.ui, m_program.ports.texts, m_model.skin, mask.isNull() ? nullptr : &view, path))
        return false;
    setFixedSize(shape.width, shape.height);
    setMask(ToQRegion(shape.window));
    m_painter->Cache().SetLimit(QSize(shape.width, shape.height));
    return true;
}

// ---------------------------------------------------------------- painting

QImage MainWindow::RenderCanvas()
{
    if (!m_painter)
        return QImage();
    PaintState state = CapturePaintState(m_program, m_pointer);
    state.focusRing = m_keys->Ring();
    return m_painter->Render(m_model.skin, state, QSize(m_model.shape.width, m_model.shape.height));
}

void MainWindow::RefreshFace(bool now)
{
    // A hidden window composes nothing: its first paint composes what it shows.
    if (!m_painter || !isVisible())
        return;
    PaintState state = CapturePaintState(m_program, m_pointer);
    state.focusRing = m_keys->Ring();
    AnnounceWindowChanges(*this);
    // What the screen shows is the kept image of the page last painted (and
    // what is still to paint, in m_dirty): a switch repaints only where the
    // new page differs from it.
    const QImage* shown = m_painter->Composed(m_facePage);
    const QImage before = state.page != m_facePage && shown ? *shown : QImage();
    QRegion changed = m_painter->Update(m_model.skin, state, size());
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

void MainWindow::paintEvent(QPaintEvent* event)
{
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
    if (!m_startApplyQueued && m_session.StartUpPending()) {
        // Queued, so that this frame reaches the screen first.
        m_startApplyQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { FinishStartUp(); }, Qt::QueuedConnection);
    }
}

void MainWindow::Invalidate(bool paintRegionOnly)
{
    // Child widgets paint themselves over their parent, so the paint region
    // that spares them is the changed area here too.
    (void)paintRegionOnly;
    RefreshFace();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter never close the window; everything else is ignored too.
    event->accept();
}

void MainWindow::focusInEvent(QFocusEvent*)
{
    // Qt repaints a focused window whole for its focus frame; this face
    // shows the keyboard's place with its own ring, so only what that
    // changed is repainted.
    RefreshFace();
}

void MainWindow::focusOutEvent(QFocusEvent*)
{
    RefreshFace();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Alt+F4 and the taskbar's close end here, and ask first as the window
    // menu's close does.
    if (!m_shutDown) {
        event->ignore();
        CloseAfterAsking();
        return;
    }
    event->accept();
}

void MainWindow::ShutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // A recording still running is kept, as its stop keeps it.
    if (m_advanced)
        m_advanced->StopRecording();
    // A start-up that ends here is a failed one (an unplug comes only after a
    // successful start).
    const bool started = m_painter && m_session.MouseStarted();
    m_session.End();
    EndWindow(started ? 0 : 1);
}

void MainWindow::EndWindow(int exitCode)
{
    DestroyChildControls();
    hide();
    close();
    emit finished(exitCode);
}
