#include "shell/dialogs/warning_dlg.h"

#include "core/skin/pointer.h"
#include "core/skin/window_shape.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

QRegion ToQRegion(const ShapeRegion& region)
{
    std::vector<QRect> rects;
    rects.reserve(region.rects.size());
    for (const SkinRect& r : region.rects)
        rects.emplace_back(r.x, r.y, r.width, r.height);
    QRegion result;
    result.setRects(rects.data(), static_cast<int>(rects.size()));
    return result;
}

// Without images the dialog still needs room for its three entries.
QSize EntriesSize()
{
    int right = 200, bottom = 100;
    for (const SkinRect& r : g_rcWarn) {
        if (r.Empty())
            continue;
        right = std::max<int64_t>(right, std::min<int64_t>(int64_t{r.x} + r.width + 20, 4000));
        bottom = std::max<int64_t>(bottom, std::min<int64_t>(int64_t{r.y} + r.height + 20, 4000));
    }
    return QSize(right, bottom);
}

}  // namespace

WarningDlg::WarningDlg(const QString& skinDir, PopupPoint at, QWidget* parent) : QDialog(parent), m_skinDir(skinDir)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    OnInitDialog();
    move(at.x, at.y);
}

void WarningDlg::OnInitDialog()
{
    // A new warning starts without a highlight: a release before the pointer
    // moved must not act on the entry hovered the last time.
    g_nWarnHover = kPickerNoRow;
    g_nWarnLastHover = kPickerNoRow;
    m_images.normal = LoadSkinImage(m_skinDir + kWarnNormalImage);
    m_images.over = LoadSkinImage(m_skinDir + kWarnOverImage);
    const QImage mask = LoadSkinImage(m_skinDir + kWarnMaskImage);
    if (!mask.isNull()) {
        MaskView view;
        view.width = mask.width();
        view.height = mask.height();
        view.pixels = reinterpret_cast<const uint32_t*>(mask.constBits());
        view.strideInPixels = static_cast<int32_t>(mask.bytesPerLine() / 4);
        g_nWarnWidth = view.width;
        g_nWarnHeight = view.height;
        m_outline = ToQRegion(BuildOutline(view));
    } else {
        // No outline to cut: a plain rectangle the size of the face, or of the entries.
        const QSize size = m_images.normal.isNull() ? EntriesSize() : m_images.normal.size();
        g_nWarnWidth = size.width();
        g_nWarnHeight = size.height();
        m_outline = QRegion(0, 0, g_nWarnWidth, g_nWarnHeight);
    }
    setMask(m_outline);
    setFixedSize(std::max(g_nWarnWidth, 1), std::max(g_nWarnHeight, 1));
}

QImage WarningDlg::Render() const
{
    QImage canvas = FaceCanvas(m_images.normal, QSize(g_nWarnWidth, g_nWarnHeight));
    ExecuteDialogPlan(canvas, BuildWarningPaintPlan(g_nWarnHover, MeasureSkinText), m_images);
    return canvas;
}

void WarningDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void WarningDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    g_nWarnHover = WarnHoverAt(pos.x(), pos.y());
    if (g_nWarnHover != g_nWarnLastHover) {
        g_nWarnLastHover = g_nWarnHover;
        update();
    }
}

void WarningDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Anything but the two hot spots leaves the question open.
    if (const int result = WarnReleaseResult(g_nWarnHover))
        done(result);
}

void WarningDlg::reject()
{
    done(IDCANCEL);
}

int RunWarningDlg(const QString& skinDir, PopupPoint at)
{
    // No owner window: it is modal for the whole program.
    WarningDlg dlg(skinDir, at, nullptr);
    return dlg.exec();
}
