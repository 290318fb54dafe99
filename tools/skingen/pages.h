// The three pages of the main window painted in one look each, and the window masks.
#pragma once

#include "skingen/layout.h"
#include "skingen/palette.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

namespace skingen {

enum class Page {
    Main,
    Advanced,
    Color
};

QImage NewCanvas(QSize size);
QImage RenderPage(const Skin& s, Page page, Look look, const QColor& swatch = kLevelColour[1], bool lit = true);
QImage RenderMask(QSize size, double radius);
QImage Crop(const QImage& img, const QRect& r);

}  // namespace skingen
