// Paints the drawing elements an entry is made of, each in the look it is asked for.
#include "skingen/elements.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace skingen {

namespace {

// Paints the elements from a rectangle, a Look and the palette's colours, straight onto the given
// painter. Most elements draw a Glow first when they are lit, then a Body or shape over it, then
// marks and text. The painter's state is not restored, so each function sets its own pen and brush
// before it draws. Both slider elements lay this track down first and put their mark on top. Texts
// go through PaintedText, which also notes them while a sink is set; that sink is the one piece of
// state kept between calls.
void SliderTrack(QPainter& p, const QRect& r)
{
    const double cy = r.top() + r.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(14, 16, 18));
    p.drawRect(QRectF(r.left(), cy - 2.5, r.width(), 5));
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawRect(QRectF(r.left(), cy + 2.0, r.width(), 1));
}

}  // namespace

// A soft ring of light hugging a body, kept inside the entry's block so that
// copying the block carries all of it.
void Glow(QPainter& p, const QRectF& body, double radius, const QColor& colour, int spread)
{
    p.setBrush(Qt::NoBrush);
    // Draws from the outer ring inwards, stronger towards the body: spread 3 with an opaque colour
    // gives alphas of 0.14, 0.28 and 0.42. The corner radius grows with i to keep the rings
    // parallel. Callers pair an inset of 3.5 with spread 3 and 2.5 with spread 2, so a wider
    // spread needs a larger inset. A spread of 0 draws nothing and never reaches the division.
    for (int i = spread; i >= 1; --i) {
        QColor c = colour;
        c.setAlphaF(static_cast<float>(0.42 * (1.0 - double(i - 1) / spread) * colour.alphaF()));
        p.setPen(QPen(c, 1.2));
        p.drawRoundedRect(body.adjusted(-i, -i, i, i), radius + i, radius + i);
    }
}

// The border is centred on the edge of body, so half of its width falls outside it.
void Body(QPainter& p, const QRectF& body, double radius, const QColor& top, const QColor& bottom, const QColor& border)
{
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(body, radius, radius);
}

void Button(QPainter& p, const QRect& r, Look look, bool primary)
{
    const QRectF body = Inset(r, 3.5);
    switch (look) {
    case Look::Normal:
        Body(p, body, 6, QColor(58, 64, 72), QColor(42, 47, 53), primary ? kTeal : QColor(74, 82, 92));
        p.setPen(QPen(QColor(255, 255, 255, 22), 1));
        p.drawLine(body.topLeft() + QPointF(6, 1), body.topRight() + QPointF(-6, 1));
        break;
    case Look::Over:
        Glow(p, body, 6, kTealBright, 3);
        Body(p, body, 6, QColor(52, 78, 90), QColor(38, 56, 66), kTealBright);
        break;
    case Look::Down:
        // Deep enough at its top for white text at 4.5:1.
        Body(p, body, 6, QColor(0, 116, 148), QColor(0, 84, 108), QColor(0, 186, 228));
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.drawLine(body.topLeft() + QPointF(6, 1.5), body.topRight() + QPointF(-6, 1.5));
        break;
    }
}

// The Normal look has no body, just a line along the bottom, so whatever was painted behind it
// shows through.
void Tab(QPainter& p, const QRect& r, Look look)
{
    const QRectF body = Inset(r, 3.5);
    if (look == Look::Normal) {
        p.setPen(QPen(QColor(70, 78, 88), 1));
        p.drawLine(QPointF(body.left() + 10, body.bottom()), QPointF(body.right() - 10, body.bottom()));
        return;
    }
    if (look == Look::Over) {
        Glow(p, body, 7, kTeal, 3);
        Body(p, body, 7, QColor(44, 54, 62), QColor(34, 40, 46), QColor(0, 120, 153, 200));
    } else {
        Body(p, body, 7, QColor(0, 110, 142), QColor(0, 70, 92), kTealBright);
        p.setPen(QPen(QColor(120, 230, 255), 3));
        // Raised by half the 3-pixel pen, so the bar's lower edge meets the bottom of the body.
        p.drawLine(QPointF(body.left() + 12, body.bottom() - 1.5), QPointF(body.right() - 12, body.bottom() - 1.5));
    }
}

// Over keeps the Normal fill and adds the glow; Down changes the fill and has no glow. The two
// share the bright border and mark.
void FieldLabel(QPainter& p, const QRect& r, Look look)
{
    const QRectF body = Inset(r, 2.5);
    if (look == Look::Over) {
        Glow(p, body, 4, kTealBright, 2);
    }
    const QColor top = look == Look::Down ? QColor(0, 96, 124) : QColor(28, 32, 37);
    const QColor bottom = look == Look::Down ? QColor(0, 70, 92) : QColor(20, 23, 27);
    Body(p, body, 4, top, bottom, look == Look::Normal ? kFieldBorder : kTealBright);
    // A small drop-down mark: the label opens the function picker.
    const double cx = body.right() - 12, cy = body.center().y();
    QPainterPath mark;
    mark.moveTo(cx - 4.5, cy - 2.5);
    mark.lineTo(cx, cy + 2.5);
    mark.lineTo(cx + 4.5, cy - 2.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look == Look::Normal ? kTeal : QColor(160, 240, 255), 1.8));
    p.drawPath(mark);
}

// r gives the centre and, when lit, the size of the halo; the lamp itself has a fixed radius of
// 4.6. strength scales the halo's alpha alone, so 0.8 gives 0.44, and it has no effect on an unlit
// LED.
void Led(QPainter& p, const QRect& r, const QColor& lit, bool on, double strength)
{
    const QPointF c = QRectF(r).center();
    if (on) {
        QRadialGradient halo(c, r.width() / 2.0);
        QColor h = lit;
        h.setAlphaF(static_cast<float>(0.55 * strength));
        halo.setColorAt(0, h);
        // Fades to the same colour at zero alpha, so the halo keeps its hue out to the rim.
        h.setAlphaF(0);
        halo.setColorAt(1, h);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(QRectF(r));
        // The bright spot is moved up and left of the centre, which makes the lamp look round and
        // lit from there.
        QRadialGradient core(c - QPointF(1.2, 1.2), 5);
        core.setColorAt(0, QColor(255, 255, 255));
        core.setColorAt(0.45, lit.lighter(120));
        core.setColorAt(1, lit);
        p.setBrush(core);
        p.setPen(QPen(lit.lighter(150), 0.8));
        p.drawEllipse(c, 4.6, 4.6);
    } else {
        p.setBrush(QColor(20, 22, 25));
        p.setPen(QPen(lit.darker(260), 1.2));
        p.drawEllipse(c, 4.6, 4.6);
    }
}

// Normal is a plain tick; the other looks are an LED whose halo box is 22x22 whatever the size of
// r, so a lower entry would not hold all of it.
void SliderPos(QPainter& p, const QRect& r, Look look)
{
    SliderTrack(p, r);
    const QPointF c(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0);
    if (look == Look::Normal) {
        p.setPen(QPen(QColor(92, 102, 114), 2));
        p.drawLine(c + QPointF(0, -7), c + QPointF(0, 7));
        return;
    }
    Led(p, QRect(int(c.x()) - 11, int(c.y()) - 11, 22, 22), look == Look::Over ? kTealBright : kTeal, true,
        look == Look::Over ? 0.8 : 1.0);
}

// The knob is 16x24 whatever r measures, and with its glow it needs about 30 pixels of height.
void SliderKnob(QPainter& p, const QRect& r)
{
    SliderTrack(p, r);
    const QPointF c(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0);
    const QRectF knob(c.x() - 8, c.y() - 12, 16, 24);
    Glow(p, knob, 4, kTealBright, 2);
    QLinearGradient g(knob.topLeft(), knob.topRight());
    g.setColorAt(0, QColor(200, 208, 216));
    g.setColorAt(0.5, QColor(245, 248, 250));
    g.setColorAt(1, QColor(170, 178, 186));
    p.setBrush(g);
    p.setPen(QPen(QColor(40, 44, 50), 1));
    p.drawRoundedRect(knob, 4, 4);
    p.setPen(QPen(kTeal, 2));
    p.drawLine(QPointF(c.x(), knob.top() + 6), QPointF(c.x(), knob.bottom() - 6));
}

namespace {
// Where PaintedText notes its calls, or nullptr while nothing is recorded. The vector belongs to
// the caller and must outlive the recording. The pointer has no lock, so set it and paint on one
// thread.
std::vector<PaintedRecord>* g_paintedSink = nullptr;
}  // namespace

double RelativeLuminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Replaces an earlier sink, so recordings do not nest. The vector is not emptied: records already
// in it count as seen.
void RecordPaintedTexts(std::vector<PaintedRecord>* sink)
{
    g_paintedSink = sink;
}

void PaintedText(
    QPainter& p, const QRect& r, const QString& text, const QColor& colour, double points, int flags, bool bold)
{
    if (g_paintedSink) {
        PaintedRecord record{r, points, bold, flags, text, colour.rgb(), 0};
        if (const auto* image = dynamic_cast<const QImage*>(p.device())) {
            // The text's own extent in its box, as it will be drawn.
            const QRect used
                = QFontMetrics(UiFont(points, bold)).boundingRect(r, flags, text).intersected(image->rect());
            std::vector<double> behind;
            for (int y = used.top(); y <= used.bottom(); ++y) {
                for (int x = used.left(); x <= used.right(); ++x) {
                    behind.push_back(RelativeLuminance(image->pixel(x, y)));
                }
            }
            if (!behind.empty()) {
                std::sort(behind.begin(), behind.end());
                const size_t tenth = behind.size() / 10;
                const bool light = RelativeLuminance(colour.rgb()) > behind[behind.size() / 2];
                record.ground = light ? behind[behind.size() - 1 - tenth] : behind[tenth];
            }
        }
        if (std::find(g_paintedSink->begin(), g_paintedSink->end(), record) == g_paintedSink->end()) {
            g_paintedSink->push_back(record);
        }
    }
    p.setFont(UiFont(points, bold));
    p.setPen(colour);
    p.drawText(r, flags, text);
}

// The ring is centred 10 pixels in and the text starts at 20. Over puts a glow round the whole
// row, while Down fills the ring with a dot.
void Radio(QPainter& p, const QRect& r, const QString& text, Look look)
{
    const QPointF c(r.left() + 10, r.top() + r.height() / 2.0);
    if (look == Look::Over) {
        Glow(p, Inset(r, 2.5), 5, kTeal, 2);
    }
    p.setBrush(QColor(20, 22, 25));
    p.setPen(QPen(look == Look::Normal ? QColor(96, 106, 118) : kTealBright, 1.4));
    p.drawEllipse(c, 5.5, 5.5);
    if (look == Look::Down) {
        p.setBrush(kTealBright);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 3, 3);
    }
    PaintedText(
        p, r.adjusted(20, 0, 0, 0), text, look == Look::Normal ? kTextDim : kText, 9, Qt::AlignVCenter | Qt::AlignLeft);
}

// level is a zero-based index into kLevelColour and is used unchecked, so the caller must keep it
// in range. Over and Down look alike.
void RowName(QPainter& p, const QRect& r, const QString& text, int level, Look look)
{
    if (look != Look::Normal) {
        const QRectF body = Inset(r, 2.5);
        Body(p, body, 5, QColor(44, 56, 64), QColor(34, 42, 48), QColor(0, 120, 153, 180));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kLevelColour[level]);
    p.drawEllipse(QPointF(r.left() + 11, r.top() + r.height() / 2.0), 3.2, 3.2);
    PaintedText(p, r.adjusted(18, 0, 0, 0), text, look == Look::Normal ? kTextDim : kText, 9.5,
        Qt::AlignVCenter | Qt::AlignLeft);
}

// Darker at the top than at the bottom, the reverse of a Normal button, so the field looks sunken.
void InsetField(QPainter& p, const QRect& r)
{
    const QRectF body = Inset(r, 2.5);
    Body(p, body, 5, QColor(16, 18, 21), QColor(24, 27, 31), QColor(50, 56, 64));
}

void Hint(QPainter& p, const QRect& r, Look look)
{
    const QRectF body = Inset(r, 3.5);
    if (look != Look::Normal) {
        Glow(p, body, 6, kTeal, 3);
    }
    p.setBrush(look == Look::Normal ? QColor(30, 34, 39) : QColor(32, 46, 54));
    QPen pen(look == Look::Normal ? QColor(70, 78, 88) : kTealBright, 1, Qt::DashLine);
    p.setPen(pen);
    p.drawRoundedRect(body, 6, 6);
    const QPointF c(body.left() + 14, body.center().y());
    p.setPen(Qt::NoPen);
    // The same teal in both looks: the white "i" does not read on the bright one.
    p.setBrush(kTeal);
    p.drawEllipse(c, 6.5, 6.5);
    PaintedText(p, QRect(int(c.x()) - 7, int(c.y()) - 8, 14, 16), "i", Qt::white, 8, Qt::AlignCenter, true);
}

void HeadingBar(QPainter& p, const QRect& r)
{
    QLinearGradient g(r.bottomLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0, 120, 153, 0));
    g.setColorAt(0.5, kTeal);
    g.setColorAt(1, QColor(0, 120, 153, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // QRect::bottom() is the last row inside, so for a rect 10 high this covers rows 8 and 9, the
    // last two.
    p.drawRect(QRectF(r.left(), r.bottom() - 1, r.width(), 2));
}

// colour counts only when lit; an unlit swatch is the same grey for every colour.
void Swatch(QPainter& p, const QRect& r, const QColor& colour, bool lit)
{
    const QRectF pill = Inset(r, 26);
    if (lit) {
        // The layers are filled and lie over one another, so the light builds up towards the pill:
        // alpha runs from about 0.007 in the outermost to 0.153 in the innermost. The outermost
        // reaches 22 pixels out, so the 26 given to Inset has to stay above that.
        for (int i = 22; i >= 1; i -= 1) {
            QColor c = colour;
            c.setAlphaF(static_cast<float>(0.16 * (1.0 - i / 23.0)));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(pill.adjusted(-i, -i, i, i), 18 + i, 18 + i);
        }
        QLinearGradient g(pill.topLeft(), pill.bottomLeft());
        g.setColorAt(0, colour.lighter(135));
        g.setColorAt(0.5, colour);
        g.setColorAt(1, colour.darker(130));
        p.setBrush(g);
        p.setPen(QPen(colour.lighter(160), 1.5));
    } else {
        QLinearGradient g(pill.topLeft(), pill.bottomLeft());
        g.setColorAt(0, QColor(52, 56, 61));
        g.setColorAt(1, QColor(34, 37, 41));
        p.setBrush(g);
        p.setPen(QPen(QColor(72, 78, 86), 1.5));
    }
    p.drawRoundedRect(pill, 18, 18);
    // A glossy band across the top of the light pipe.
    QLinearGradient gloss(pill.topLeft(), QPointF(pill.left(), pill.top() + pill.height() * 0.45));
    gloss.setColorAt(0, QColor(255, 255, 255, lit ? 90 : 30));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pill.adjusted(6, 4, -6, -pill.height() * 0.5), 14, 14);
}

}  // namespace skingen
