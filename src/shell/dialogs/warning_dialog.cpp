#include "shell/dialogs/warning_dialog.h"

#include "core/window/keyboard.h"
#include "core/window/pointer.h"
#include "core/window/window_shape.h"
#include "shell/painting/shaped_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// Without images the dialog still needs room for its three entries.
QSize EntriesSize(const SkinLayout& skin)
{
    int right = 200, bottom = 100;
    for (const SkinRect& r : skin.warningRects) {
        if (r.Empty())
            continue;
        right = static_cast<int>(std::max<int64_t>(right, std::min<int64_t>(int64_t{r.x} + r.width + 20, 4000)));
        bottom = static_cast<int>(std::max<int64_t>(bottom, std::min<int64_t>(int64_t{r.y} + r.height + 20, 4000)));
    }
    return QSize(right, bottom);
}

}  // namespace

WarningDialog::WarningDialog(
    const QString& skinDir, const SkinLayout& skin, WarningState& state, PopupPoint at, QWidget* parent)
    : QDialog(parent), m_skinDir(skinDir), m_skin(skin), m_state(state)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    PrepareShapedWindow(*this);
    setMouseTracking(true);
    LoadSkin();
    move(at.x, at.y);
}

void WarningDialog::LoadSkin()
{
    // A new warning starts without a highlight: a release before the pointer
    // moved must not act on the entry hovered the last time.
    m_state.hover = kPickerNoRow;
    m_state.lastHover = kPickerNoRow;
    m_images.normal = LoadSkinImage(m_skinDir + kWarnNormalImage);
    m_images.over = LoadSkinImage(m_skinDir + kWarnOverImage);
    const QImage mask = LoadSkinImage(m_skinDir + kWarnMaskImage);
    if (!mask.isNull()) {
        MaskView view;
        view.width = mask.width();
        view.height = mask.height();
        view.pixels = reinterpret_cast<const uint32_t*>(mask.constBits());
        view.strideInPixels = static_cast<int32_t>(mask.bytesPerLine() / 4);
        m_state.width = view.width;
        m_state.height = view.height;
        m_outline = ToQRegion(BuildOutline(view));
    } else {
        // No outline to cut: a plain rectangle the size of the face, or of the entries.
        const QSize size = m_images.normal.isNull() ? EntriesSize(m_skin) : m_images.normal.size();
        m_state.width = size.width();
        m_state.height = size.height();
        m_outline = QRegion(0, 0, m_state.width, m_state.height);
    }
    setMask(m_outline);
    setFixedSize(std::max(m_state.width, 1), std::max(m_state.height, 1));
}

QImage WarningDialog::Render() const
{
    QImage canvas = FaceCanvas(m_images.normal, QSize(m_state.width, m_state.height));
    const int shown = m_state.hover != kPickerNoRow ? m_state.hover : m_keyChoice;
    ExecuteDialogPlan(canvas, BuildWarningPaintPlan(m_skin, shown, m_text.Measurer()), m_images, m_text);
    return canvas;
}

void WarningDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ClipToOutline(p, *this, rect());
    p.drawImage(0, 0, Render());
}

void WarningDialog::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_state.hover = WarnHoverAt(m_skin, pos.x(), pos.y());
    if (m_state.hover != m_state.lastHover) {
        m_state.lastHover = m_state.hover;
        update();
    }
}

void WarningDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Anything but the two hot spots leaves the question open.
    End(WarnReleaseResult(m_state.hover));
}

void WarningDialog::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    int delta = 0;
    if (key == Qt::Key_Backtab || key == Qt::Key_Left || key == Qt::Key_Up)
        delta = -1;
    else if ((key == Qt::Key_Tab || key == Qt::Key_Right || key == Qt::Key_Down) && mods == Qt::NoModifier)
        delta = 1;
    if (delta != 0) {
        m_keyChoice = NextRow(m_keyChoice, 2, delta);
        update();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && mods == Qt::NoModifier) {
        // Nothing highlighted yet: the question stays open, as for a release elsewhere.
        End(WarnReleaseResult(m_keyChoice));
        return;
    }
    QDialog::keyPressEvent(event);  // Escape cancels
}

bool WarningDialog::focusNextPrevChild(bool)
{
    // No child takes the keyboard: Tab goes to keyPressEvent.
    return false;
}

void WarningDialog::reject()
{
    End(WarningAnswer::Cancel);
}

void WarningDialog::End(WarningAnswer answer)
{
    if (answer != WarningAnswer::None)
        done(static_cast<int>(answer));
}

WarningAnswer RunWarningDialog(const QString& skinDir, const SkinLayout& skin, WarningState& state, PopupPoint at)
{
    // No owner window: it is modal for the whole program.
    WarningDialog dialog(skinDir, skin, state, at, nullptr);
    const int result = dialog.exec();
    if (result == static_cast<int>(WarningAnswer::Continue))
        return WarningAnswer::Continue;
    if (result == static_cast<int>(WarningAnswer::Cancel))
        return WarningAnswer::Cancel;
    return WarningAnswer::None;
}
