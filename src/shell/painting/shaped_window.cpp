/*
 * Converts the core's outline rectangles to a Qt region and, on Wayland, gives a window the alpha
 * channel that painting later needs to clear everything beyond its mask.
 */
#include "shell/painting/shaped_window.h"

#include "core/window/window_shape.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <vector>

bool RunsOnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRegion ToQRegion(const ShapeRegion& region)
{
    std::vector<QRect> rects;
    rects.reserve(region.rects.size());
    for (const SkinRect& r : region.rects)
        rects.emplace_back(r.x, r.y, r.width, r.height);
    QRegion result;
    // setRects neither sorts nor merges: the rectangles must already be disjoint, ordered by top
    // then left, with equal heights within a band.
    result.setRects(rects.data(), static_cast<int>(rects.size()));
    return result;
}

void PrepareShapedWindow(QWidget& window)
{
    if (RunsOnWayland())
        window.setAttribute(Qt::WA_TranslucentBackground);
}

void ClipToOutline(QPainter& painter, const QWidget& window, const QRegion& area)
{
    const QRegion outline = window.mask();
    if (!window.testAttribute(Qt::WA_TranslucentBackground) || outline.isEmpty())
        return;
    const QRegion outside = area - outline;
    if (!outside.isEmpty()) {
        painter.save();
        // Under the default source-over mode a transparent fill would leave the old pixels
        // standing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : outside)
            painter.fillRect(r, Qt::transparent);
        painter.restore();
    }
    // Set after restore(), which would otherwise undo it.
    painter.setClipRegion(area & outline);
}
