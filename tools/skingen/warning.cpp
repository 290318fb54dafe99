// Paints the warning dialog: its window, title with icon, message field and two buttons.
#include "skingen/warning.h"

#include "skingen/decoration.h"
#include "skingen/elements.h"
#include "skingen/pages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace skingen {

// Layers go on back to front, so later calls cover earlier ones. s.warning must hold at least
// three entries: 0 and 1 are the buttons, 2 the message field. Without a "title" panel, the icon,
// text and rule are skipped.
QImage RenderWarning(const Skin& s, QSize size, Look look)
{
    QImage img = NewCanvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = WindowPath(QRect(QPoint(0, 0), size), 14);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(44, 48, 54));
    g.setColorAt(1, QColor(26, 28, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(shape);
    // The clip makes the strip follow the window's corners; restore() lifts it before the outline,
    // whose outer half it would cut off.
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRect(0, 0, size.width(), 3), kTealBright);
    p.restore();
    // With the gradient brush still set, drawing the outline would fill over the strip.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(80, 88, 98), 1.5));
    p.drawPath(shape);
    if (const Item* title = FindPanel(s.warningPanels, "title")) {
        const QRect r = title->rect;
        WarningIcon(p, QRect(r.left(), r.top() + 3, 22, 22));
        // Text starts at 30, leaving 8 pixels after the 22-pixel icon.
        PaintedText(p, r.adjusted(30, 0, 0, 0), title->text, kText, 11, Qt::AlignVCenter | Qt::AlignLeft, true);
        p.fillRect(QRect(r.left(), r.bottom() + 4, r.width(), 1), QColor(60, 66, 74));
    }
    const QRectF msg = Inset(s.warning[2].rect, 0.5);
    p.setBrush(QColor(20, 22, 25, 160));
    p.setPen(QPen(QColor(58, 64, 72), 1));
    p.drawRoundedRect(msg, 6, 6);
    for (int i : {0, 1}) {
        const QRect r = s.warning[i].rect;
        if (look == Look::Normal) {
            // Light faces so that the dialog's red labels read well.
            Body(p, Inset(r, 3.5), 6, QColor(230, 234, 238), QColor(196, 202, 208),
                i == 0 ? kTeal : QColor(150, 158, 166));
        } else {
            // The glow comes first so that the button's body covers its middle.
            Glow(p, Inset(r, 3.5), 6, kTealBright, 3);
            Body(p, Inset(r, 3.5), 6, QColor(250, 252, 253), QColor(214, 236, 242), kTealBright);
        }
    }
    return img;
}

}  // namespace skingen
