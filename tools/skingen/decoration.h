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
void Mouse(QPainter& p, const QRect& r, const std::vector<Item>& main, const QString& mark);
void Leader(QPainter& p, const QRect& label, const QRect& led);
void LedMode(QPainter& p, const Item& item);
// Each of the four level colours is named by the panel's text with the
// level's number in place of "%1", or after it when it has none.
void LevelColours(QPainter& p, const Item& item);
void Frame(QPainter& p, const QRect& r);
void WarningIcon(QPainter& p, const QRect& r);

}  // namespace skingen
