// The skin's windows are cut to an outline. On X11 the window's mask shapes
// it; a Wayland compositor takes the mask only as the area that gets input,
// so there the window also has an alpha channel and paints its pixels
// outside the outline transparent.
#pragma once

class QPainter;
class QRegion;
class QWidget;
struct ShapeRegion;

// Qt runs on a Wayland compositor (not on X11, XWayland included).
bool RunsOnWayland();

QRegion ToQRegion(const ShapeRegion& region);

// Call before the window is first shown: its alpha channel is chosen when the
// native window is made.
void PrepareShapedWindow(QWidget& window);

// Paints the part of area outside the window's mask transparent and limits
// the painter to the inside. Does nothing where the mask alone shapes the
// window.
void ClipToOutline(QPainter& painter, const QWidget& window, const QRegion& area);
