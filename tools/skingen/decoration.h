// The decoration around the entries: window outline, panels, the drawn mouse with its leader lines, LED previews,
// frames and the warning icon.
#pragma once

#include "skingen/layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <vector>

namespace skingen {

QPainterPath WindowPath(const QRect& r, double radius);
void Panel(QPainter& p, const QRect& r);
void Mouse(QPainter& p, const QRect& r, const std::vector<Item>& main);
void Leader(QPainter& p, const QRect& label, const QRect& led);
void LedMode(QPainter& p, const Item& item);
void LevelColours(QPainter& p, const Item& item);
void Frame(QPainter& p, const QRect& r);
void WarningIcon(QPainter& p, const QRect& r);

}  // namespace skingen
