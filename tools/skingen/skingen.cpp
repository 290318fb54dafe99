// Paints every image of the default skin from its INI files: the three looks
// of each page, the colour swatch variants, the slider knob, the masks, the
// two function pickers and the warning dialog, and copies the INI files
// beside them. The INI files are the one description of the skin: every hot
// spot is painted where they place it, so images and tables cannot drift.
//
//   skingen SOURCE_DIR OUTPUT_DIR [--preview PREVIEW_DIR]
//
// --preview also writes PNG pictures of each page with its labels drawn as
// the program draws them, for looking at the skin without running it.
#include "platform/ports.h"
#include "skin/skin_files.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- palette

const QColor kTeal(0, 120, 153);
const QColor kTealBright(0, 172, 214);
const QColor kTealDeep(0, 84, 108);
// Fills the canvas before the rounded window is drawn, so it stays visible only in the corners
// outside the window's outline.
const QColor kOutside(14, 16, 18);
const QColor kGround1(36, 40, 45);
const QColor kGround2(22, 24, 27);
const QColor kPanel(38, 42, 48);
const QColor kPanelBorder(56, 62, 70);
const QColor kField(23, 26, 30);
const QColor kFieldBorder(60, 67, 76);
const QColor kText(220, 226, 232);
const QColor kTextDim(140, 150, 160);
// Lighting colours of the four DPI levels, as the colour page previews them.
const QColor kLevelColour[4] = {QColor(40, 110, 240), QColor(255, 105, 180), QColor(232, 36, 44),
                                QColor(150, 64, 210)};

// The order counts: main keeps the three pictures of a page in an array as normal, over, down, so
// index 0, 1 and 2 follow this enum.
enum class Look { Normal, Over, Down };

// Qt takes the first family in the list that is installed, so the Chinese labels get a fitting
// face on different systems. The size is in points, not pixels, and fractions such as 8.5 are
// kept.
QFont UiFont(double points, bool bold = false) {
    QFont font;
    font.setFamilies({"SimSun", "NSimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Converting to QRectF first makes the right and bottom edges left + width and top + height, where
// QRect::right() is one less. A 100 pixel wide block with d = 3.5 gives a body 93 wide. The half
// pixel puts a one pixel border on pixel centres, so it stays sharp under antialiasing, and the
// whole pixels leave room for Glow.
QRectF Inset(const QRect& r, double d) {
    return QRectF(r).adjusted(d, d, -d, -d);
}

// ---------------------------------------------------------------- reading

struct Item {
    // One rectangle with its texts, used both for the numbered entries and for the lines of a
    // PANELS section. Entries fills only rect and text; extra and kind stay empty there.
    QRect rect;
    QString text;
    QString extra;  // field 6
    QString kind;   // field 0 of a "PANELS" line
};

// Stands in for a user interface during a command line run. Messages go to stderr and are
// remembered in failed, which main checks after loading and again for the exit code.
class ToolUi : public Ui {
public:
    void MessageBox(const std::string& text) override {
        std::fprintf(stderr, "skingen: %s\n", text.c_str());
        failed = true;
    }
    // Both dialogs return no path at once, so the run never waits for a person.
    std::optional<std::string> OpenFileDialog(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> SaveFileDialog(const std::string&, const std::string&) override { return {}; }
    void Invalidate() override {}
    // Set by the first message and never cleared, so a single message is enough to make the run
    // end with code 1.
    bool failed = false;
};

QRect ToQRect(const SkinRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// Keeps position i of the table as position i of the result, because the painters address entries
// by these numbers. Both arrays share N, so a table and a label list of different lengths do not
// compile.
template <size_t N>
std::vector<Item> Entries(const std::array<SkinRect, N>& rects, const std::array<std::string, N>& labels) {
    std::vector<Item> items;
    for (size_t i = 0; i < N; ++i) {
        items.push_back(Item{ToQRect(rects[i]), QString::fromStdString(labels[i]), {}, {}});
    }
    return items;
}

std::vector<Item> Panels(const std::string& file) {
    std::vector<Item> items;
    // Keys are read upwards from 0 and the first absent line, or one without a kind, ends the
    // list. With keys 0, 1 and 3 present only two panels come back, so the numbering in the INI
    // file must have no gaps. 64 is the upper bound.
    for (int key = 0; key < 64; ++key) {
        auto fields = ReadSkinFields(file, "PANELS", key);
        if (!fields || (*fields)[0].empty()) {
            break;
        }
        // Field 0 is the kind and fields 5 and 6 are texts; the rectangle is made from the same
        // field list by SkinRectFromFields.
        items.push_back(Item{ToQRect(SkinRectFromFields(*fields)), QString::fromStdString((*fields)[5]),
                             QString::fromStdString((*fields)[6]), QString::fromStdString((*fields)[0])});
    }
    return items;
}

// Returns the first panel of that kind, or nullptr if there is none. The pointer leads into the
// vector itself, so it holds only while the vector lives and is not changed.
const Item* FindPanel(const std::vector<Item>& panels, const QString& kind) {
    for (const Item& p : panels) {
        if (p.kind == kind) {
            return &p;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- elements

// A soft ring of light hugging a body, kept inside the entry's block so that
// copying the block carries all of it.
void Glow(QPainter& p, const QRectF& body, double radius, const QColor& colour, int spread) {
    // Without a brush only outlines are drawn and the inside stays as it was. The painter keeps
    // this empty brush afterwards, so whoever draws next must set its own.
    p.setBrush(Qt::NoBrush);
    for (int i = spread; i >= 1; --i) {
        QColor c = colour;
        // The opacity falls with distance. For spread 3 and an opaque colour the rings at i = 3, 2
        // and 1 get 0.14, 0.28 and 0.42.
        c.setAlphaF(0.42 * (1.0 - double(i - 1) / spread) * colour.alphaF());
        p.setPen(QPen(c, 1.2));
        // The corner radius grows together with the ring, which keeps the corners concentric and
        // the rings evenly spaced around them.
        p.drawRoundedRect(body.adjusted(-i, -i, i, i), radius + i, radius + i);
    }
}

// Shades from top to bottom over the height of the body itself, so blocks of different heights
// show the full range. It leaves its brush and pen set on the painter.
void Body(QPainter& p, const QRectF& body, double radius, const QColor& top, const QColor& bottom,
          const QColor& border) {
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(body, radius, radius);
}

// The body is the same size in all three looks, so copying a block from another picture does not
// make the button jump. The primary flag changes only the border of the normal look.
void Button(QPainter& p, const QRect& r, Look look, bool primary = false) {
    const QRectF body = Inset(r, 3.5);
    switch (look) {
    case Look::Normal:
        Body(p, body, 6, QColor(58, 64, 72), QColor(42, 47, 53), primary ? kTeal : QColor(74, 82, 92));
        // A faint light line one pixel below the top edge makes the face look raised. It starts
        // and ends 6 pixels in, the corner radius, so it does not run across the rounded corners.
        p.setPen(QPen(QColor(255, 255, 255, 22), 1));
        p.drawLine(body.topLeft() + QPointF(6, 1), body.topRight() + QPointF(-6, 1));
        break;
    case Look::Over:
        // The glow goes first so that the body painted after it covers the inner half of the
        // innermost strokes and keeps a clean border.
        Glow(p, body, 6, kTealBright, 3);
        Body(p, body, 6, QColor(52, 78, 90), QColor(38, 56, 66), kTealBright);
        break;
    case Look::Down:
        Body(p, body, 6, QColor(0, 138, 176), QColor(0, 92, 118), QColor(0, 186, 228));
        // The pressed face has a dark line in the same place instead of a light one, which reads
        // as a shadow falling into the button.
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.drawLine(body.topLeft() + QPointF(6, 1.5), body.topRight() + QPointF(-6, 1.5));
        break;
    }
}

// An idle tab has no body: only a thin line is drawn and the ground shows through. The other two
// looks paint a full body in the same block, so changing the look means copying the whole block,
// not just the line.
void Tab(QPainter& p, const QRect& r, Look look) {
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
        // The pen is 3 wide and its centre lies 1.5 above the lower edge, so the bright bar ends
        // exactly at the edge of the body.
        p.drawLine(QPointF(body.left() + 12, body.bottom() - 1.5), QPointF(body.right() - 12, body.bottom() - 1.5));
    }
}

// Over keeps the dark face of the normal look and adds glow and border; Down changes the face
// itself. The inset is 2.5 here, so the glow is limited to 2 rings.
void FieldLabel(QPainter& p, const QRect& r, Look look) {
    const QRectF body = Inset(r, 2.5);
    if (look == Look::Over) {
        Glow(p, body, 4, kTealBright, 2);
    }
    const QColor top = look == Look::Down ? QColor(0, 96, 124) : QColor(28, 32, 37);
    const QColor bottom = look == Look::Down ? QColor(0, 70, 92) : QColor(20, 23, 27);
    Body(p, body, 4, top, bottom, look == Look::Normal ? kFieldBorder : kTealBright);
    // A small drop-down mark: the label opens the function picker.
    const double cx = body.right() - 12, cy = body.center().y();
    // The mark sits 12 pixels from the right end of the body. Preview writes the function names of
    // these labels from the left, which leaves this end for the mark.
    QPainterPath mark;
    mark.moveTo(cx - 4.5, cy - 2.5);
    mark.lineTo(cx, cy + 2.5);
    mark.lineTo(cx + 4.5, cy - 2.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look == Look::Normal ? kTeal : QColor(160, 240, 255), 1.8));
    p.drawPath(mark);
}

// The core has a fixed radius of 4.6 whatever the size of r; r sets only the centre and the reach
// of the halo. strength weakens the halo alone and has no effect when on is false.
void Led(QPainter& p, const QRect& r, const QColor& lit, bool on, double strength = 1.0) {
    const QPointF c = QRectF(r).center();
    if (on) {
        // The halo's radius is half the width of r, so it has faded to nothing where the block
        // ends and a copied block shows no cut edge.
        QRadialGradient halo(c, r.width() / 2.0);
        QColor h = lit;
        h.setAlphaF(0.55 * strength);
        halo.setColorAt(0, h);
        // The outer stop is the same colour with zero opacity, so the light fades without shifting
        // towards another hue.
        h.setAlphaF(0);
        halo.setColorAt(1, h);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(QRectF(r));
        // The white spot is moved 1.2 pixels up and left of the centre, which makes the lamp look
        // like a dome lit from that side.
        QRadialGradient core(c - QPointF(1.2, 1.2), 5);
        core.setColorAt(0, QColor(255, 255, 255));
        core.setColorAt(0.45, lit.lighter(120));
        core.setColorAt(1, lit);
        p.setBrush(core);
        p.setPen(QPen(lit.lighter(150), 0.8));
        p.drawEllipse(c, 4.6, 4.6);
    } else {
        p.setBrush(QColor(20, 22, 25));
        // An unlit lamp keeps a dark ring in its own colour, so the four levels can still be told
        // apart when they are off.
        p.setPen(QPen(lit.darker(260), 1.2));
        p.drawEllipse(c, 4.6, 4.6);
    }
}

// The groove runs over the full width of r with square ends and no outline, so slider places that
// touch join into one unbroken track.
void SliderTrack(QPainter& p, const QRect& r) {
    const double cy = r.top() + r.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(14, 16, 18));
    p.drawRect(QRectF(r.left(), cy - 2.5, r.width(), 5));
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawRect(QRectF(r.left(), cy + 2.0, r.width(), 1));
}

// Draws the track as well as the mark, so a block copied from any of the three pictures restores
// the whole slider place, including where a knob stood before.
void SliderPos(QPainter& p, const QRect& r, Look look) {
    SliderTrack(p, r);
    const QPointF c(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0);
    if (look == Look::Normal) {
        p.setPen(QPen(QColor(92, 102, 114), 2));
        p.drawLine(c + QPointF(0, -7), c + QPointF(0, 7));
        return;
    }
    // Led takes its centre from the rectangle it is given, hence the 22 pixel square built around
    // c. The int casts drop a half pixel: with c.x at 120.5 the square starts at 109 and the
    // lamp's centre lies at 120.
    Led(p, QRect(int(c.x()) - 11, int(c.y()) - 11, 22, 22), look == Look::Over ? kTealBright : kTeal, true,
        look == Look::Over ? 0.8 : 1.0);
}

// Meant for a page that is already painted in the normal look. The 16 by 24 knob fully hides the
// tick that SliderPos left there, which is 14 high and 2 wide.
void SliderKnob(QPainter& p, const QRect& r) {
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

// Makes the text part of the picture itself, in contrast to the labels that DrawLabel puts on top
// for the preview. The font and the pen stay changed afterwards.
void PaintedText(QPainter& p, const QRect& r, const QString& text, const QColor& colour, double points,
                 int flags = Qt::AlignCenter, bool bold = false) {
    p.setFont(UiFont(points, bold));
    p.setPen(colour);
    p.drawText(r, flags, text);
}

// The look carries the state: only Down draws the inner dot, so a chosen option is shown by
// copying its block from the down picture. The text begins 20 pixels in, clear of the ring centred
// at 10.
void Radio(QPainter& p, const QRect& r, const QString& text, Look look) {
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
    PaintedText(p, r.adjusted(20, 0, 0, 0), text, look == Look::Normal ? kTextDim : kText, 9,
                Qt::AlignVCenter | Qt::AlignLeft);
}

// level indexes kLevelColour and so must be 0 to 3. Over and Down come out the same; only Normal
// goes without a body and uses the dim text.
void RowName(QPainter& p, const QRect& r, const QString& text, int level, Look look) {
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

// Takes no look, so a field is painted alike in all three pictures of a page. The gradient is
// darker at the top, the reverse of a button, which makes it look sunken.
void InsetField(QPainter& p, const QRect& r) {
    const QRectF body = Inset(r, 2.5);
    Body(p, body, 5, QColor(16, 18, 21), QColor(24, 27, 31), QColor(50, 56, 64));
}

// Over and Down are drawn the same. The dashed border and the badge at the left set it apart from
// a button; the badge is a disc with the letter drawn in a small box around its centre.
void Hint(QPainter& p, const QRect& r, Look look) {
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
    p.setBrush(look == Look::Normal ? kTeal : kTealBright);
    p.drawEllipse(c, 6.5, 6.5);
    PaintedText(p, QRect(int(c.x()) - 7, int(c.y()) - 8, 14, 16), "i", Qt::white, 8, Qt::AlignCenter, true);
}

void HeadingBar(QPainter& p, const QRect& r) {
    QLinearGradient g(r.bottomLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0, 120, 153, 0));
    g.setColorAt(0.5, kTeal);
    g.setColorAt(1, QColor(0, 120, 153, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // QRect::bottom() is the last row inside the block. For top 0 and height 24 it is 23, so the
    // bar covers rows 22 and 23, the lowest two, and stays within the entry.
    p.drawRect(QRectF(r.left(), r.bottom() - 1, r.width(), 2));
}

// The colour matters only when lit is true; the dark variant is painted in fixed greys. The pill
// keeps 26 pixels free on each side for the light around it.
void Swatch(QPainter& p, const QRect& r, const QColor& colour, bool lit) {
    const QRectF pill = Inset(r, 26);
    if (lit) {
        // Filled shapes are laid over each other from the outside in, so their light adds up
        // towards the pill. The opacity goes from about 0.007 at i = 22 to about 0.153 at i = 1,
        // and the widest shape still ends 4 pixels inside the block.
        for (int i = 22; i >= 1; i -= 1) {
            QColor c = colour;
            c.setAlphaF(0.16 * (1.0 - i / 23.0));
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
    // The gloss has faded out at 45 percent of the pill's height while this shape reaches down to
    // 50 percent, so its lower edge cannot be seen.
    p.drawRoundedRect(pill.adjusted(6, 4, -6, -pill.height() * 0.5), 14, 14);
}

// ---------------------------------------------------------------- decoration

QPainterPath WindowPath(const QRect& r, double radius) {
    // Ground, outline and mask all take their shape from here. They fit each other only if they
    // are given the same size and radius.
    QPainterPath path;
    path.addRoundedRect(QRectF(r), radius, radius);
    return path;
}

void Panel(QPainter& p, const QRect& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(40, 44, 50));
    g.setColorAt(1, QColor(40, 44, 50));
    p.setBrush(g);
    p.setPen(QPen(kPanelBorder, 1));
    // Moving the edges in by half a pixel keeps the whole one pixel border inside r and sharp.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// The outline scales with r, but the wheel, the DPI button and the side buttons take their height
// from entries 71 to 74 of main. Moving those entries in the INI file moves the parts on the
// drawing too.
void Mouse(QPainter& p, const QRect& r, const std::vector<Item>& main) {
    const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
    const double cx = x + w / 2;
    QPainterPath body;
    // Four curves run clockwise from the top centre over the right flank, the bottom and the left
    // flank, and end at the starting point, so the shape is closed for filling.
    body.moveTo(cx, y + 4);
    body.cubicTo(x + w * 0.92, y + 2, x + w - 4, y + h * 0.30, x + w - 6, y + h * 0.55);
    body.cubicTo(x + w - 8, y + h * 0.86, x + w * 0.78, y + h - 2, cx, y + h - 2);
    body.cubicTo(x + w * 0.22, y + h - 2, x + 8, y + h * 0.86, x + 6, y + h * 0.55);
    body.cubicTo(x + 4, y + h * 0.30, x + w * 0.08, y + 2, cx, y + 4);
    // Shadow, shell, rim light.
    p.setPen(Qt::NoPen);
    // Eight faint copies are shifted down by 0.8 to 6.4 pixels. Most of them overlap under the
    // shell, so the shadow is densest close to it and thins out below.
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
    // The middle of this curve lies at split - 2, halfway between its ends at split + 6 and its
    // control point at split - 10. The line between the buttons runs down to split and therefore
    // meets it without a gap.
    palmLine.quadTo(cx, split - 10, x + w - 10, split + 6);
    p.setBrush(Qt::NoBrush);
    p.drawPath(palmLine);
    // Wheel (button 3) and the DPI button (6) behind it, centred on their
    // indicators so the prompts sit on the parts they name.
    const QRect wheel = main[71].rect;
    // The horizontal place comes from the middle of the mouse and the vertical one from the
    // indicator, with 8 pixels added above and below it.
    const QRectF wheelBody(cx - 8, wheel.top() - 8, 16, wheel.height() + 16);
    QLinearGradient wg(wheelBody.topLeft(), wheelBody.topRight());
    wg.setColorAt(0, QColor(20, 22, 25));
    wg.setColorAt(0.5, QColor(70, 76, 84));
    wg.setColorAt(1, QColor(20, 22, 25));
    p.setBrush(wg);
    p.setPen(QPen(QColor(12, 14, 16), 1));
    p.drawRoundedRect(wheelBody, 7, 7);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    // Ridges every 4 pixels, with the ends left free. An indicator 20 high gives a wheel of 36 and
    // ridges at 4, 8 and so on up to 32 from its top, eight in all.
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
    PaintedText(p, QRect(int(x), int(y + h * 0.68), int(w), 20), "岚枢", QColor(0, 160, 200, 200), 10, Qt::AlignCenter,
                true);
}

// Runs level from the label's edge to 14 pixels before the indicator and then slants to its
// centre. A label at x 40, y 100, 120 wide and 30 high with an indicator centred at 300, 140 gives
// the points 160, 115, then 286, 115, then 300, 140. Labels to the right of their indicator are
// handled as the mirror image.
void Leader(QPainter& p, const QRect& label, const QRect& led) {
    const QPointF target = QRectF(led).center();
    const bool leftSide = label.center().x() < target.x();
    // QRect::right() is the last column inside the label, so 1 is added to reach its outer edge.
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

void LedMode(QPainter& p, const Item& item) {
    Panel(p, item.rect);
    // toInt gives 0 for empty or non-numeric text, which then falls into the alternating case
    // below.
    const int mode = item.extra.toInt();
    const QRect r = item.rect;
    const double cy = r.top() + 36;
    for (int i = 0; i < 4; ++i) {
        // The offsets from the middle are -36, -12, 12 and 36, so the row of four is centred in
        // the panel at any width.
        const QPointF c(r.left() + r.width() / 2.0 + (i - 1.5) * 24, cy);
        // Mode 2 lights all four lamps in one colour, mode 3 leaves all of them dark, and any
        // other number lights the first and third in their own colours.
        const bool lit = mode == 2 ? true : mode == 3 ? false : (i % 2 == 0);
        const QColor colour = mode == 2 ? kLevelColour[1] : kLevelColour[i];
        Led(p, QRect(int(c.x()) - 10, int(c.y()) - 10, 20, 20), colour, lit);
    }
    PaintedText(p, r.adjusted(4, 54, -4, -6), item.text, kTextDim, 8.5);
}

void LevelColours(QPainter& p, const Item& item) {
    const QRect r = item.rect;
    for (int i = 0; i < 4; ++i) {
        // The multiplication comes before the division, so the rounding is spread over the
        // columns. A width of 218 leaves 202 to share and gives offsets 0, 50, 101 and 151 after
        // the 8 pixel margin.
        const int x = r.left() + 8 + i * (r.width() - 16) / 4;
        Led(p, QRect(x, r.top() + r.height() / 2 - 9, 18, 18), kLevelColour[i], true);
        PaintedText(p, QRect(x + 20, r.top(), 44, r.height()), item.text + QString::number(i + 1), kTextDim, 8.5,
                    Qt::AlignVCenter | Qt::AlignLeft);
    }
}

// Both lines are drawn outside r, so the area within keeps its exact size and whatever was filled
// into it.
void Frame(QPainter& p, const QRect& r) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 120, 153, 150), 1));
    p.drawRoundedRect(QRectF(r).adjusted(-2.5, -2.5, 2.5, 2.5), 3, 3);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.drawRect(QRectF(r).adjusted(-0.5, -0.5, 0.5, 0.5));
}

// Only the height of r counts: the triangle is as wide as it is high.
void WarningIcon(QPainter& p, const QRect& r) {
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

// ---------------------------------------------------------------- pages

struct Skin {
    // The first four lists are indexed by entry number, and the painters rely on those numbers.
    // The panel lists keep the order of the INI file, which is also the order of painting, so a
    // later panel covers an earlier one of the same pass.
    std::vector<Item> main, color, advanced, warning;
    std::vector<Item> mainPanels, colorPanels, advancedPanels, warningPanels;
    QSize size;
};

enum class Page { Main, Advanced, Color };

// The window and the strip shared by every page.
void PaintGround(QPainter& p, const Skin& s) {
    const QRect all(QPoint(0, 0), s.size);
    // The whole rectangle is filled first because the image is opaque and the window shape leaves
    // its corners untouched.
    p.fillRect(all, kOutside);
    const QPainterPath shape = WindowPath(all, 22);
    QLinearGradient g(0, 0, 0, s.size.height());
    g.setColorAt(0, kGround1);
    g.setColorAt(1, kGround2);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(shape);
    // Only the parts common to all pages are handled here, taken from the main page's panels for
    // every page. Other kinds, such as panel and mouse, are passed over and left to PaintMain, and
    // the size entries are read by main.
    for (const Item& panel : s.mainPanels) {
        const QRect r = panel.rect;
        if (panel.kind == "titlebar") {
            p.save();
            // The bar is a plain rectangle, so without the clip its square ends would fill the
            // window's rounded corners. save and restore keep the clip from affecting the panels
            // that follow.
            p.setClipPath(shape);
            QLinearGradient t(r.topLeft(), r.bottomLeft());
            t.setColorAt(0, QColor(30, 34, 38));
            t.setColorAt(1, QColor(20, 22, 25));
            p.fillRect(r, t);
            QLinearGradient line(r.bottomLeft(), r.bottomRight());
            line.setColorAt(0, QColor(0, 120, 153, 40));
            line.setColorAt(0.5, kTealBright);
            line.setColorAt(1, QColor(0, 120, 153, 40));
            p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), line);
            p.restore();
        } else if (panel.kind == "logo") {
            PaintedText(p, QRect(r.left(), r.top(), 70, r.height()), panel.text, kTealBright, 19,
                        Qt::AlignVCenter | Qt::AlignLeft, true);
            PaintedText(p, QRect(r.left() + 66, r.top() + 2, r.width() - 66, r.height() / 2), "KVO TARVO",
                        kText, 9, Qt::AlignBottom | Qt::AlignLeft, true);
            PaintedText(p, QRect(r.left() + 66, r.top() + r.height() / 2 + 1, r.width() - 66, r.height() / 2),
                        "6键宏编程游戏鼠", kTextDim, 8.5, Qt::AlignTop | Qt::AlignLeft);
        } else if (panel.kind == "sidebar") {
            Panel(p, r);
            PaintedText(p, QRect(r.left() + 12, r.top() + 6, r.width() - 24, 22), panel.text, kTextDim, 9,
                        Qt::AlignVCenter | Qt::AlignLeft, true);
            HeadingBar(p, QRect(r.left() + 10, r.top() + 6, r.width() - 20, 24));
        } else if (panel.kind == "statusbar") {
            Panel(p, r);
        }
    }
    // The outline comes last so that the title bar and the other panels cannot cover it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 78, 88), 1.5));
    p.drawPath(WindowPath(all, 22).translated(0, 0));
}

void PaintStripEntries(QPainter& p, const Skin& s, Look look) {
    // Entries 0 to 16 stand at the same places on every page. Entry 1 is a message field and looks
    // the same in all three pictures, 9 to 11 are the page tabs, and 3 is the one button with the
    // primary border.
    for (int i = 0; i <= 16; ++i) {
        const QRect r = s.main[i].rect;
        if (i == 1) {
            InsetField(p, r);
            Led(p, QRect(r.left() + 8, r.top() + r.height() / 2 - 8, 16, 16), kTeal, true, 0.6);
        } else if (i >= 9 && i <= 11) {
            Tab(p, r, look);
        } else {
            Button(p, r, look, i == 3);
        }
    }
}

void PaintMain(QPainter& p, const Skin& s, Look look) {
    // Panels go down before anything else on the page, as they are opaque and would hide entries
    // painted earlier.
    for (const Item& panel : s.mainPanels) {
        if (panel.kind == "panel") {
            Panel(p, panel.rect);
        }
    }
    // The drawing is optional: without a mouse panel the leader lines and indicators below are
    // still painted.
    if (const Item* mouse = FindPanel(s.mainPanels, "mouse")) {
        Mouse(p, mouse->rect, s.main);
    }
    for (int b = 0; b < 6; ++b) {
        // Label 17 + b belongs to indicator 69 + b. The lines are drawn before both, so the label
        // bodies and the lamps painted later cover their ends.
        Leader(p, s.main[17 + b].rect, s.main[69 + b].rect);
    }
    for (int e : {23, 24, 26}) {
        HeadingBar(p, s.main[e].rect);
    }
    // Step values over the slider columns of the first level.
    for (int k = 0; k < 5; ++k) {
        // Left edge and width come from the slider column and the height from entry 35, so each
        // value stands centred above its own column.
        const QRect col = s.main[45 + k].rect;
        PaintedText(p, QRect(col.left(), s.main[35].rect.top(), col.width(), s.main[35].rect.height()),
                    s.main[45 + k].text, kTextDim, 8.5);
    }
    for (int f = 17; f <= 22; ++f) {
        FieldLabel(p, s.main[f].rect, look);
    }
    for (int i = 0; i < 4; ++i) {
        Button(p, s.main[27 + i].rect, look);
        RowName(p, s.main[37 + i].rect, s.main[37 + i].text, i, look);
        Radio(p, s.main[41 + i].rect, s.main[41 + i].text, look);
        for (int k = 0; k < 5; ++k) {
            // Five places per level, stored level after level. For i = 2 and k = 4 this is entry
            // 59; the last one is 64, right before the level lamps from 65 on.
            SliderPos(p, s.main[45 + 5 * i + k].rect, look);
        }
        // Lit only in the down picture, so a level is shown as on by copying this block from
        // there.
        Led(p, s.main[65 + i].rect, kLevelColour[i], look == Look::Down);
    }
    Button(p, s.main[32].rect, look);
    Button(p, s.main[33].rect, look);
    for (int b = 0; b < 6; ++b) {
        const QRect r = s.main[69 + b].rect;
        // The three looks give an indicator three states: dark, bright with a full halo, and teal
        // with half the halo.
        if (look == Look::Normal) {
            Led(p, r, kTeal, false);
        } else {
            Led(p, r, look == Look::Over ? QColor(120, 236, 255) : kTeal, true, look == Look::Over ? 1.0 : 0.5);
        }
    }
}

// swatch and lit reach only entry 11. All else on the page depends on the look alone, so pictures
// of the same look differ just in that block.
void PaintColor(QPainter& p, const Skin& s, Look look, const QColor& swatch, bool lit) {
    for (const Item& panel : s.colorPanels) {
        if (panel.kind == "panel") {
            Panel(p, panel.rect);
        } else if (panel.kind == "ledmode") {
            LedMode(p, panel);
        } else if (panel.kind == "levelcolors") {
            LevelColours(p, panel);
        }
    }
    for (int e : {5, 6}) {
        HeadingBar(p, s.color[e].rect);
    }
    for (int i = 0; i <= 3; ++i) {
        Button(p, s.color[i].rect, look);
    }
    Hint(p, s.color[4].rect, look);
    InsetField(p, s.color[9].rect);
    Swatch(p, s.color[11].rect, swatch, lit);
}

void PaintAdvanced(QPainter& p, const Skin& s, Look look) {
    for (const Item& panel : s.advancedPanels) {
        if (panel.kind == "panel") {
            Panel(p, panel.rect);
        }
    }
    // A second pass, so that a frame listed before the panel it lies on is not painted over by it.
    for (const Item& panel : s.advancedPanels) {
        if (panel.kind == "frame") {
            p.fillRect(panel.rect, Qt::black);
            Frame(p, panel.rect);
        }
    }
    for (int e : {12, 13}) {
        HeadingBar(p, s.advanced[e].rect);
    }
    // Entry 4 is left out of the list because it gets its own treatment below.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10}) {
        Button(p, s.advanced[i].rect, look);
    }
    // Record: a red dot that turns into a red button while recording.
    const QRect rec = s.advanced[4].rect;
    if (look == Look::Down) {
        const QRectF body = Inset(rec, 3.5);
        Body(p, body, 6, QColor(200, 46, 56), QColor(140, 24, 32), QColor(255, 110, 110));
    } else {
        Button(p, rec, look);
    }
    // Drawn after the body in every look. The dot is always lit and only its halo is weaker in the
    // normal look.
    Led(p, QRect(rec.left() + 14, rec.top() + rec.height() / 2 - 9, 18, 18), QColor(240, 50, 60), true,
        look == Look::Normal ? 0.5 : 1.0);
    Hint(p, s.advanced[11].rect, look);
    InsetField(p, s.advanced[14].rect);
    InsetField(p, s.advanced[15].rect);
}

QImage NewCanvas(QSize size) {
    // A new QImage holds undefined pixels and RGB32 stores no transparency, so the canvas must be
    // filled before anything is painted on it.
    QImage img(size, QImage::Format_RGB32);
    img.fill(kOutside);
    return img;
}

// Paints the complete page in a single look, with each entry in the same place whatever the look.
// That is what allows any block to be cut from one picture and laid over another. The last two
// arguments are used by the colour page only.
QImage RenderPage(const Skin& s, Page page, Look look, const QColor& swatch = kLevelColour[1], bool lit = true) {
    QImage img = NewCanvas(s.size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintGround(p, s);
    PaintStripEntries(p, s, look);
    switch (page) {
    case Page::Main:
        PaintMain(p, s, look);
        break;
    case Page::Color:
        PaintColor(p, s, look, swatch, lit);
        break;
    case Page::Advanced:
        PaintAdvanced(p, s, look);
        break;
    }
    return img;
}

// Pure black inside, pure white outside, with no grey edge: JPEG keeps two
// flat areas far from the 100 threshold, so no speck appears at the border.
QImage RenderMask(QSize size, double radius) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // main passes 22 for the pages and 14 for the warning dialog, the radii used in PaintGround
    // and RenderWarning. Change one of them and its partner must follow, or the cut no longer
    // matches the painted outline.
    p.drawPath(WindowPath(QRect(QPoint(0, 0), size), radius));
    return img;
}

QImage Crop(const QImage& img, const QRect& r) {
    return img.copy(r);
}

// ---------------------------------------------------------------- pickers

QImage RenderPicker(int width, int rowHeight, int rows, Look look, bool groupArrows) {
    // Each row draws just its own top line, so one extra pixel row is added for the closing line
    // at the bottom. Ten rows of 24 give a height of 241 with that line at y = 240.
    QImage img(width, rows * rowHeight + 1, QImage::Format_RGB32);
    img.fill(QColor(26, 29, 33));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int r = 0; r < rows; ++r) {
        const QRect band(0, r * rowHeight, width, rowHeight);
        QLinearGradient g(band.topLeft(), band.bottomLeft());
        if (look == Look::Normal) {
            g.setColorAt(0, QColor(36, 40, 45));
            g.setColorAt(1, QColor(30, 33, 37));
        } else if (look == Look::Over) {
            g.setColorAt(0, QColor(30, 72, 88));
            g.setColorAt(1, QColor(22, 54, 66));
        } else {
            g.setColorAt(0, QColor(0, 132, 168));
            g.setColorAt(1, QColor(0, 96, 122));
        }
        p.fillRect(band, g);
        p.fillRect(QRect(0, band.top(), width, 1), QColor(52, 58, 66));
        if (look != Look::Normal) {
            // The marker at the left is 3 pixels wide, but the teal border drawn at the end takes
            // the first column, so 2 pixels of it remain visible.
            p.fillRect(QRect(0, band.top() + 1, 3, rowHeight - 1), look == Look::Over ? kTealBright : QColor(160, 240, 255));
        }
        // r counts from zero, so the arrows stand on the seventh to the tenth row.
        if (groupArrows && r >= 6 && r <= 9) {
            const double cy = band.top() + rowHeight / 2.0;
            QPainterPath chevron;
            chevron.moveTo(width - 16, cy - 4.5);
            chevron.lineTo(width - 11, cy);
            chevron.lineTo(width - 16, cy + 4.5);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(look == Look::Normal ? kTeal : QColor(220, 250, 255), 1.8));
            p.drawPath(chevron);
        }
    }
    p.fillRect(QRect(0, rows * rowHeight, width, 1), QColor(52, 58, 66));
    p.fillRect(QRect(0, 0, 1, img.height()), kTeal);
    p.fillRect(QRect(width - 1, 0, 1, img.height()), QColor(52, 58, 66));
    return img;
}

// ---------------------------------------------------------------- warning

QImage RenderWarning(const Skin& s, QSize size, Look look) {
    // Only the two buttons depend on the look, and Over and Down would give the same result, which
    // is why main asks for just two pictures.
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
    p.save();
    // Lets the straight accent bar follow the rounded upper corners of the dialog.
    p.setClipPath(shape);
    p.fillRect(QRect(0, 0, size.width(), 3), kTealBright);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(80, 88, 98), 1.5));
    p.drawPath(shape);
    if (const Item* title = FindPanel(s.warningPanels, "title")) {
        const QRect r = title->rect;
        WarningIcon(p, QRect(r.left(), r.top() + 3, 22, 22));
        PaintedText(p, r.adjusted(30, 0, 0, 0), title->text, kText, 11, Qt::AlignVCenter | Qt::AlignLeft, true);
        // Three empty rows separate the title from its rule: a title at top 10 with height 28 ends
        // at row 37, and the line is at 41.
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
            Body(p, Inset(r, 3.5), 6, QColor(230, 234, 238), QColor(196, 202, 208), i == 0 ? kTeal : QColor(150, 158, 166));
        } else {
            Glow(p, Inset(r, 3.5), 6, kTealBright, 3);
            Body(p, Inset(r, 3.5), 6, QColor(250, 252, 253), QColor(214, 236, 242), kTealBright);
        }
    }
    return img;
}

// ---------------------------------------------------------------- preview

// The pages as the program shows them in their resting state: current
// profile 1, default functions, all four DPI levels on, labels in white.
void DrawLabel(QPainter& p, const QRect& r, const QString& text, const QColor& colour, bool leftAligned = false) {
    // The font must be set before the metrics are taken, as both the centring and the baseline are
    // computed from it.
    p.setFont(UiFont(10));
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    const int x = leftAligned ? r.left() + 5 : r.left() + (r.width() - w) / 2;
    p.setPen(colour);
    // drawText with a point expects the baseline, so the ascent is added to the top of the centred
    // line. With top 100, height 30, font height 14 and ascent 12 the baseline is 100 + 8 + 12 =
    // 120.
    p.drawText(QPoint(x, r.top() + (r.height() - h) / 2 + fm.ascent()), text);
}

// Source and target use the same coordinates, so from must be a full page picture with the same
// layout as canvas. It opens its own painter, so no other painter may be active on canvas during
// the call.
void CopyEntry(QImage& canvas, const QImage& from, const QRect& r) {
    QPainter p(&canvas);
    p.drawImage(r.topLeft(), from, r);
}

// Starts from the normal picture and lays single blocks from the over and down pictures on it,
// then adds the labels on top. The order matters, since a block copied after the labels would wipe
// out its text.
QImage Preview(const Skin& s, Page page, const QImage& normal, const QImage& over, const QImage& down,
               const QImage& slider) {
    QImage canvas = normal.copy();
    CopyEntry(canvas, down, s.main[4].rect);
    // The current page's tab is shown pressed: 9 for the main page, 10 for advanced, 11 for
    // colour.
    CopyEntry(canvas, down, s.main[page == Page::Main ? 9 : page == Page::Advanced ? 10 : 11].rect);
    CopyEntry(canvas, over, s.main[3].rect);
    const QStringList fun = {"左键", "右键", "中键", "侧键5", "侧键4", "DPI循环"};
    if (page == Page::Main) {
        CopyEntry(canvas, down, s.main[65].rect);
        // The chosen column for each level. Together with the index formula below this puts the
        // knobs on entries 46, 52, 59 and 60.
        const int steps[4] = {1, 2, 4, 0};
        QPainter p(&canvas);
        for (int i = 0; i < 4; ++i) {
            const QRect knob = s.main[45 + 5 * i + steps[i]].rect;
            // slider is a small cut-out and not a page, so its source rectangle starts at 0, 0
            // instead of at the entry's place.
            p.drawImage(knob.topLeft(), slider, QRect(0, 0, knob.width(), knob.height()));
        }
        // Ends this painter before CopyEntry opens another one, because Qt allows only one active
        // painter on an image.
        p.end();
        for (int i = 0; i < 4; ++i) {
            CopyEntry(canvas, down, s.main[27 + i].rect);
        }
        CopyEntry(canvas, down, s.main[32].rect);
        // Indicator 70 and label 18 are a pair, the second mouse button, and are shown hovered
        // together; the loop below writes that label in red.
        CopyEntry(canvas, over, s.main[70].rect);
        CopyEntry(canvas, over, s.main[18].rect);
    } else if (page == Page::Color) {
        CopyEntry(canvas, down, s.color[0].rect);
    } else {
        CopyEntry(canvas, down, s.advanced[9].rect);
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Labels 0 to 16 belong to the shared strip on every page. On the colour page 17 to 27 then
    // map to its entries 0 to 10, and on the advanced page 17 to 36 map to 0 to 19. The main page
    // stops at 36 because the row names and options from 37 on are already painted into the
    // picture.
    const int count = page == Page::Color ? 28 : 37;
    for (int f = 0; f < count; ++f) {
        const QColor colour = f == 1 ? QColor(255, 255, 0) : QColor(255, 255, 255);
        if (f == 1) {
            DrawLabel(p, s.main[1].rect, "配置完成，请点击鼠标第[2]键运行驱动", colour);
        } else if (page == Page::Main && f >= 17 && f <= 22) {
            DrawLabel(p, s.main[f].rect, fun[f - 17], f == 18 ? QColor(255, 0, 0) : colour, true);
        } else if (page == Page::Main || f < 17) {
            DrawLabel(p, s.main[f].rect, s.main[f].text, colour);
        } else if (page == Page::Color) {
            const int k = f - 17;
            // Entry 9 is an input field, so a sample value is shown there instead of its label.
            DrawLabel(p, s.color[k].rect, k == 9 ? QString("1200") : s.color[k].text, colour);
        } else {
            const int k = f - 17;
            DrawLabel(p, s.advanced[k].rect, s.advanced[k].text, colour);
        }
    }
    return canvas;
}

// ---------------------------------------------------------------- main

bool Save(const QImage& img, const QString& dir, const QString& name, const char* format, int quality) {
    const QString path = dir + "/" + name;
    // A failure is reported and returned but does not stop the run. A quality of -1 leaves the
    // choice to Qt.
    if (!img.save(path, format, quality)) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool CopyFile(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite an existing file, so a copy from an earlier run has to go
    // first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "skingen: cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // No window is opened, but Qt needs this object before fonts and text can be used on a QImage.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, hence 3 or 5. Wrong usage ends with 2, any
    // other failure with 1.
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--preview")) {
        std::fprintf(stderr, "usage: skingen SOURCE_DIR OUTPUT_DIR [--preview PREVIEW_DIR]\n");
        return 2;
    }
    const QString source = args[1];
    const QString out = args[2];
    const std::string src = source.toStdString();

    ToolUi ui;
    // Must come before the loading calls, so that a message raised there is printed and sets
    // failed.
    SetPorts(Ports{.ui = &ui});
    if (!LoadSkinLayout(src) || !LoadWarningLayout(src) || ui.failed) {
        return 1;
    }
    Skin s;
    s.main = Entries(m_rcMain, m_strMainLabel);
    s.color = Entries(m_rcColor, m_strColorLabel);
    s.advanced = Entries(m_rcAdvanced, m_strAdvancedLabel);
    s.warning = Entries(g_rcWarn, g_strWarnLabel);
    // The directory and the INI name are joined without adding a separator, as in the copy loop
    // near the end, whereas Save puts in a slash itself.
    s.mainPanels = Panels(src + kSkinMainIni);
    s.colorPanels = Panels(src + kSkinColorIni);
    s.advancedPanels = Panels(src + kSkinAdvanceIni);
    s.warningPanels = Panels(src + kSkinWarningIni);
    // These four panels are never painted; they only carry sizes. The pointers stay valid because
    // the panel lists are not changed from here on.
    const Item* window = FindPanel(s.mainPanels, "window");
    const Item* warnWindow = FindPanel(s.warningPanels, "window");
    const Item* menu = FindPanel(s.mainPanels, "menu");
    const Item* submenu = FindPanel(s.mainPanels, "submenu");
    if (!window || !warnWindow || !menu || !submenu || ui.failed) {
        std::fprintf(stderr, "skingen: the PANELS sections lack window, menu or submenu sizes\n");
        return 1;
    }
    s.size = window->rect.size();

    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(out));
        return 1;
    }
    // The &= on a bool still runs its right side when ok is already false. One file that cannot be
    // written therefore does not keep the others from being written, and the failure still reaches
    // the exit code.
    bool ok = true;
    const int q = 96;
    // The pictures are kept because the slider knob is cut from one of them and the previews are
    // put together from all nine.
    std::map<Page, std::array<QImage, 3>> pages;
    const std::pair<Page, QString> names[] = {{Page::Main, "main"}, {Page::Advanced, "advanced"}};
    // The colour page is not in this list because its swatch colour changes along with the look.
    for (const auto& [page, name] : names) {
        pages[page] = {RenderPage(s, page, Look::Normal), RenderPage(s, page, Look::Over),
                       RenderPage(s, page, Look::Down)};
        ok &= Save(pages[page][0], out, name + "_normal.jpg", "JPG", q);
        ok &= Save(pages[page][1], out, name + "_over.jpg", "JPG", q);
        ok &= Save(pages[page][2], out, name + "_down.jpg", "JPG", q);
    }
    // The colour page's three looks carry the pink, red and purple swatch;
    // two more images carry the dark and the blue one.
    pages[Page::Color] = {RenderPage(s, Page::Color, Look::Normal, kLevelColour[1]),
                          RenderPage(s, Page::Color, Look::Over, kLevelColour[2]),
                          RenderPage(s, Page::Color, Look::Down, kLevelColour[3])};
    ok &= Save(pages[Page::Color][0], out, "color_normal_pink.jpg", "JPG", q);
    ok &= Save(pages[Page::Color][1], out, "color_over_red.jpg", "JPG", q);
    ok &= Save(pages[Page::Color][2], out, "color_down_purple.jpg", "JPG", q);
    ok &= Save(RenderPage(s, Page::Color, Look::Normal, QColor(60, 62, 66), false), out, "color_normal_gray.jpg", "JPG",
               q);
    ok &= Save(RenderPage(s, Page::Color, Look::Over, kLevelColour[0]), out, "color_over_blue.jpg", "JPG", q);

    // The knob is drawn on the resting page and cut out at the first slider
    // place, so its ground matches every place it is copied to.
    QImage knobPage = pages[Page::Main][0].copy();
    {
        // The inner scope ends the painter before the picture is read by Crop.
        QPainter p(&knobPage);
        p.setRenderHint(QPainter::Antialiasing);
        SliderKnob(p, s.main[45].rect);
    }
    const QImage slider = Crop(knobPage, s.main[45].rect);
    ok &= Save(slider, out, "dpi_slider.jpg", "JPG", q);
    // Masks are saved at 100 instead of q, which keeps JPEG noise around the black and white
    // border as low as possible.
    ok &= Save(RenderMask(s.size, 22), out, "main_mask.jpg", "JPG", 100);

    // Pickers: the first level has ten rows; the second level's mask gives
    // six rows of height, its faces hold twelve so a full macro list paints.
    const int menuW = menu->rect.width(), menuRow = menu->rect.height();
    // The height of the menu and submenu panels is that of a single row, not of the whole picker.
    const int subW = submenu->rect.width(), subRow = submenu->rect.height();
    ok &= Save(RenderPicker(menuW, menuRow, 10, Look::Normal, true), out, "menu_normal.jpg", "JPG", q);
    ok &= Save(RenderPicker(menuW, menuRow, 10, Look::Over, true), out, "menu_over.jpg", "JPG", q);
    ok &= Save(RenderPicker(menuW, menuRow, 10, Look::Down, true), out, "menu_down.jpg", "JPG", q);
    // Black all over means that the full rectangle counts as inside. It has the same size as the
    // faces, including the extra closing line.
    QImage menuMask(menuW, 10 * menuRow + 1, QImage::Format_RGB32);
    menuMask.fill(Qt::black);
    ok &= Save(menuMask, out, "menu_mask.jpg", "JPG", 100);
    ok &= Save(RenderPicker(subW, subRow, 12, Look::Normal, false), out, "advanced menu_normal.jpg", "JPG", q);
    ok &= Save(RenderPicker(subW, subRow, 12, Look::Over, false), out, "advanced menu_over.jpg", "JPG", q);
    ok &= Save(RenderPicker(subW, subRow, 12, Look::Down, false), out, "advanced menu_down.jpg", "JPG", q);
    QImage subMask(subW, 6 * subRow, QImage::Format_RGB32);
    subMask.fill(Qt::black);
    ok &= Save(subMask, out, "advanced menu_mask.jpg", "JPG", 100);

    const QSize warnSize = warnWindow->rect.size();
    ok &= Save(RenderWarning(s, warnSize, Look::Normal), out, "warning_normal.jpg", "JPG", q);
    ok &= Save(RenderWarning(s, warnSize, Look::Over), out, "warning_over.jpg", "JPG", q);
    // BMP stores the pixels without loss, so pure black and white come through unchanged.
    ok &= Save(RenderMask(warnSize, 14).convertToFormat(QImage::Format_RGB888), out, "warning_mask.bmp", "BMP", -1);

    for (const char* ini : {kSkinMainIni, kSkinColorIni, kSkinAdvanceIni, kSkinWarningIni}) {
        ok &= CopyFile(source + ini, out + ini);
    }

    if (args.size() == 5) {
        const QString preview = args[4];
        // The result is not checked here; a folder that could not be made shows up as failed Save
        // calls below.
        QDir().mkpath(preview);
        ok &= Save(Preview(s, Page::Main, pages[Page::Main][0], pages[Page::Main][1], pages[Page::Main][2], slider),
                   preview, "main.png", "PNG", -1);
        ok &= Save(Preview(s, Page::Advanced, pages[Page::Advanced][0], pages[Page::Advanced][1],
                           pages[Page::Advanced][2], slider),
                   preview, "advanced.png", "PNG", -1);
        ok &= Save(Preview(s, Page::Color, pages[Page::Color][0], pages[Page::Color][1], pages[Page::Color][2], slider),
                   preview, "color.png", "PNG", -1);
        // First picker with row 3 hovered beside the second level of row 10.
        const QImage menuFace = RenderPicker(menuW, menuRow, 10, Look::Normal, true);
        const QImage menuOver = RenderPicker(menuW, menuRow, 10, Look::Over, true);
        const QImage subFace = RenderPicker(subW, subRow, 12, Look::Normal, false);
        const QImage subDown = RenderPicker(subW, subRow, 12, Look::Down, false);
        // A margin of 10 pixels all round, plus the one closing row of the picker: 10 + 1 + 10
        // gives the 21.
        QImage pickers(menuW + subW + 20, 10 * menuRow + 21, QImage::Format_RGB32);
        pickers.fill(kGround2);
        {
            QPainter p(&pickers);
            p.drawImage(10, 10, menuFace);
            // The offset 9 * menuRow selects the tenth row, which is laid over the normal face in
            // its hover look.
            p.drawImage(10, 10 + 9 * menuRow, menuOver, 0, 9 * menuRow, menuW, menuRow);
            // Shows ten of the twelve rows, to match the ten labels. The additional pixel row is
            // the top line of the eleventh and closes the box.
            p.drawImage(10 + menuW, 10, subFace, 0, 0, subW, 10 * subRow + 1);
            // The third row of the second level, taken from the down picture.
            p.drawImage(10 + menuW, 10 + 2 * subRow, subDown, 0, 2 * subRow, subW, subRow);
            for (int r = 1; r <= 10; ++r) {
                // r runs from 1, so the first level uses names 0 to 9 and the second level names
                // 30 to 39. The name of the hovered tenth row is red.
                DrawLabel(p, QRect(10, 10 + (r - 1) * menuRow, menuW, menuRow),
                          QString::fromStdString(g_strFunName[r - 1]), r == 10 ? Qt::red : Qt::white);
                DrawLabel(p, QRect(10 + menuW, 10 + (r - 1) * subRow, subW, subRow),
                          QString::fromStdString(g_strFunName[30 + r - 1]), Qt::white);
            }
        }
        ok &= Save(pickers, preview, "pickers.png", "PNG", -1);
        QImage warning = RenderWarning(s, warnSize, Look::Normal);
        {
            QPainter p(&warning);
            // Shows the first button hovered and the second at rest. It must be copied before the
            // labels are drawn, or it would cover its own.
            p.drawImage(s.warning[0].rect.topLeft(), RenderWarning(s, warnSize, Look::Over), s.warning[0].rect);
            for (int k = 0; k < 3; ++k) {
                DrawLabel(p, s.warning[k].rect, s.warning[k].text, Qt::red);
            }
        }
        ok &= Save(warning, preview, "warning.png", "PNG", -1);
    }
    // Takes the pointer to ui out of the ports before ui goes out of scope at the end of main.
    SetPorts(Ports{});
    // Success needs both: all files written and no message raised through ui during the run.
    return ok && !ui.failed ? 0 : 1;
}
