// Paints the decoration that has no hot spot of its own, placed by the PANELS lines and the entries it points at.
#include "skingen/decoration.h"

#include "skingen/elements.h"
#include "skingen/palette.h"

#include <QLinearGradient>

namespace skingen {

// Draws the parts around the entries straight onto the painter it is given, with the geometry
// worked out from the rectangle or Item passed in. WindowPath is the exception: it builds an
// outline and paints nothing. No function here saves or restores the painter, so each sets the pen
// and brush it needs and leaves its last ones behind. Lights and texts go through Led and
// PaintedText, and LedMode uses Panel as its ground. What is drawn later covers what came before,
// so the order of the steps counts.
QPainterPath WindowPath(const QRect& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r), radius, radius);
    return path;
}

void Panel(QPainter& p, const QRect& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(40, 44, 50));
    g.setColorAt(1, QColor(40, 44, 50));
    p.setBrush(g);
    p.setPen(QPen(kPanelBorder, 1));
    // The half-pixel inset puts the 1-pixel border on pixel centres, so that it stays inside r
    // instead of straddling its edge.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void Mouse(QPainter& p, const QRect& r, const std::vector<Item>& main, const QString& mark)
{
    const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
    const double cx = x + w / 2;
    QPainterPath body;
    body.moveTo(cx, y + 4);
    body.cubicTo(x + w * 0.92, y + 2, x + w - 4, y + h * 0.30, x + w - 6, y + h * 0.55);
    body.cubicTo(x + w - 8, y + h * 0.86, x + w * 0.78, y + h - 2, cx, y + h - 2);
    body.cubicTo(x + w * 0.22, y + h - 2, x + 8, y + h * 0.86, x + 6, y + h * 0.55);
    body.cubicTo(x + 4, y + h * 0.30, x + w * 0.08, y + 2, cx, y + 4);
    // Shadow, shell, rim light.
    p.setPen(Qt::NoPen);
    for (int i = 8; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawPath(body.translated(0, i * 0.8));
    }
    QLinearGradient shell(QPointF(x, y), QPointF(x + w, y + h));
    shell.setColorAt(0, QColor(78, 86, 96));
    shell.setColorAt(0.45, QColor(50, 55, 62));
    shell.setColorAt(1, QColor(28, 31, 35));
    p.setBrush(shell);
    p.setPen(QPen(QColor(0, 150, 190), 1.4));
    p.drawPath(body);
    // The two main buttons, split down the middle, end at the palm.
    const double split = y + h * 0.42;
    p.setPen(QPen(QColor(18, 20, 23), 2));
    p.drawLine(QPointF(cx, y + 6), QPointF(cx, split));
    QPainterPath palmLine;
    palmLine.moveTo(x + 10, split + 6);
    palmLine.quadTo(cx, split - 10, x + w - 10, split + 6);
    p.setBrush(Qt::NoBrush);
    p.drawPath(palmLine);
    // Wheel (button 3) and the DPI button (6) behind it, centred on their
    // indicators so the prompts sit on the parts they name.
    const QRect wheel = main[71].rect;
    const QRectF wheelBody(cx - 8, wheel.top() - 8, 16, wheel.height() + 16);
    QLinearGradient wg(wheelBody.topLeft(), wheelBody.topRight());
    wg.setColorAt(0, QColor(20, 22, 25));
    wg.setColorAt(0.5, QColor(70, 76, 84));
    wg.setColorAt(1, QColor(20, 22, 25));
    p.setBrush(wg);
    p.setPen(QPen(QColor(12, 14, 16), 1));
    p.drawRoundedRect(wheelBody, 7, 7);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    for (double gy = wheelBody.top() + 4; gy < wheelBody.bottom() - 3; gy += 4) {
        p.drawLine(QPointF(wheelBody.left() + 3, gy), QPointF(wheelBody.right() - 3, gy));
    }
    const QRect dpi = main[74].rect;
    p.setBrush(QColor(30, 33, 37));
    p.setPen(QPen(QColor(12, 14, 16), 1));
    p.drawRoundedRect(QRectF(cx - 7, dpi.top() - 3, 14, dpi.height() + 6), 4, 4);
    // Side buttons 4 and 5 on the thumb side.
    for (int e : {72, 73}) {
        const QRect s = main[e].rect;
        const QRectF side(x + 2, s.top() - 5, 14, s.height() + 10);
        p.setBrush(QColor(34, 37, 42));
        p.setPen(QPen(QColor(0, 120, 153, 160), 1));
        p.drawRoundedRect(side, 4, 4);
    }
    // Brand mark on the palm.
    PaintedText(p, QRect(int(x), int(y + h * 0.68), int(w), 20), mark, QColor(0, 190, 235), 10, Qt::AlignCenter, true);
}

// The line leaves the label on the side facing the LED, runs level to 14 pixels before the LED's
// centre and slopes to it from there. A label at 0,10 sized 100x20 with an LED centred on 200,60
// gives the points 100,20, then 186,20, then 200,60. The + 1 is there because QRect::right() is
// the last pixel inside.
void Leader(QPainter& p, const QRect& label, const QRect& led)
{
    const QPointF target = QRectF(led).center();
    const bool leftSide = label.center().x() < target.x();
    const QPointF start(leftSide ? label.right() + 1 : label.left(), label.top() + label.height() / 2.0);
    const QPointF bend(leftSide ? target.x() - 14 : target.x() + 14, start.y());
    QPen pen(QColor(0, 120, 153, 170), 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(start);
    path.lineTo(QPointF(bend.x(), start.y()));
    path.lineTo(target);
    p.drawPath(path);
    p.setBrush(QColor(0, 120, 153));
    p.drawEllipse(start, 2, 2);
}

void LedMode(QPainter& p, const Item& item)
{
    Panel(p, item.rect);
    const int mode = item.extra.toInt();
    const QRect r = item.rect;
    const double cy = r.top() + 36;
    for (int i = 0; i < 4; ++i) {
        const QPointF c(r.left() + r.width() / 2.0 + (i - 1.5) * 24, cy);
        // Mode 2 lights all four in one colour and mode 3 lights none. Any other value, also the 0
        // that toInt gives for text that is no number, lights the first and third.
        const bool lit = mode == 2 ? true : mode == 3 ? false : (i % 2 == 0);
        const QColor colour = mode == 2 ? kLevelColour[1] : kLevelColour[i];
        Led(p, QRect(int(c.x()) - 10, int(c.y()) - 10, 20, 20), colour, lit);
    }
    PaintedText(p, r.adjusted(4, 54, -4, -6), item.text, kTextDim, 8.5);
}

void LevelColours(QPainter& p, const Item& item)
{
    const QRect r = item.rect;
    for (int i = 0; i < 4; ++i) {
        // Multiplying before dividing keeps rounding from adding up over the columns. A panel 272
        // wide puts the LEDs at 8, 72, 136 and 200, and the 64 between them is just what the LED
        // and its text box take; a narrower panel makes the boxes reach into the next column.
        const int x = r.left() + 8 + i * (r.width() - 16) / 4;
        Led(p, QRect(x, r.top() + r.height() / 2 - 9, 18, 18), kLevelColour[i], true);
        const QString number = QString::number(i + 1);
        // The text is copied first because replace changes the string it is called on.
        const QString name = item.text.contains("%1") ? QString(item.text).replace("%1", number) : item.text + number;
        PaintedText(p, QRect(x + 20, r.top(), 44, r.height()), name, kTextDim, 8.5, Qt::AlignVCenter | Qt::AlignLeft);
    }
}

// Both lines lie outside r, the outer one up to 3 pixels away, so the framed pixels stay as they
// are and the surroundings need that much room.
void Frame(QPainter& p, const QRect& r)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 120, 153, 150), 1));
    p.drawRoundedRect(QRectF(r).adjusted(-2.5, -2.5, 2.5, 2.5), 3, 3);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.drawRect(QRectF(r).adjusted(-0.5, -0.5, 0.5, 0.5));
}

// The size comes from the height alone: a rect 20 wide and 16 high gets a 16x16 triangle at its
// left. The mark sits 3 pixels lower than centred, where the triangle is wider.
void WarningIcon(QPainter& p, const QRect& r)
{
    QPainterPath tri;
    const double s = r.height();
    tri.moveTo(r.left() + s / 2, r.top());
    tri.lineTo(r.left() + s, r.top() + s);
    tri.lineTo(r.left(), r.top() + s);
    tri.closeSubpath();
    p.setBrush(QColor(240, 172, 40));
    p.setPen(QPen(QColor(255, 210, 120), 1));
    p.drawPath(tri);
    PaintedText(p, QRect(r.left(), r.top() + 3, int(s), int(s)), "!", QColor(30, 24, 10), 11, Qt::AlignCenter, true);
}

}  // namespace skingen
