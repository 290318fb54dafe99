// Paints each page of the main window, the strip every page shares and the window's mask.
#include "skingen/pages.h"

#include "skingen/decoration.h"
#include "skingen/elements.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace skingen {

namespace {

// The window and the strip shared by every page.
void PaintGround(QPainter& p, const Skin& s)
{
    // The whole rectangle gets the outside colour first, so the corners beyond the rounded path
    // keep it. The radius of 22 matches the one main passes to RenderMask for the main mask;
    // change both together or the painted edge and the mask part.
    const QRect all(QPoint(0, 0), s.size);
    p.fillRect(all, kOutside);
    const QPainterPath shape = WindowPath(all, 22);
    QLinearGradient g(0, 0, 0, s.size.height());
    g.setColorAt(0, kGround1);
    g.setColorAt(1, kGround2);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(shape);
    // Panels are painted in the order of their INI lines, so where two overlap the later line
    // wins. A logo line that lies on the title bar therefore has to follow the titlebar line.
    for (const Item& panel : s.mainPanels) {
        const QRect r = panel.rect;
        if (panel.kind == "titlebar") {
            p.save();
            // The bar is a plain rectangle; the clip keeps its square corners inside the rounded
            // window.
            p.setClipPath(shape);
            QLinearGradient t(r.topLeft(), r.bottomLeft());
            t.setColorAt(0, QColor(30, 34, 38));
            t.setColorAt(1, QColor(20, 22, 25));
            p.fillRect(r, t);
            QLinearGradient line(r.bottomLeft(), r.bottomRight());
            line.setColorAt(0, QColor(0, 120, 153, 40));
            line.setColorAt(0.5, kTealBright);
            line.setColorAt(1, QColor(0, 120, 153, 40));
            // QRect::bottom() is top + height - 1, so the glow fills the bar's last two rows: a
            // bar at top 0 with height 40 gets rows 38 and 39.
            p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), line);
            p.restore();
        } else if (panel.kind == "logo") {
            PaintedText(p, QRect(r.left(), r.top(), 70, r.height()), panel.text, kTealBright, 19,
                Qt::AlignVCenter | Qt::AlignLeft, true);
            // The name is bottom-aligned in the upper half and the tagline top-aligned in the
            // lower, so the two lines meet near the middle whatever the logo's height.
            PaintedText(p, QRect(r.left() + 66, r.top() + 2, r.width() - 66, r.height() / 2), s.texts.logoName, kText,
                9, Qt::AlignBottom | Qt::AlignLeft, true);
            PaintedText(p, QRect(r.left() + 66, r.top() + r.height() / 2 + 1, r.width() - 66, r.height() / 2),
                s.texts.tagline, kTextDim, 8.5, Qt::AlignTop | Qt::AlignLeft);
        } else if (panel.kind == "sidebar") {
            Panel(p, r);
            PaintedText(p, QRect(r.left() + 12, r.top() + 6, r.width() - 24, 22), panel.text, kTextDim, 9,
                Qt::AlignVCenter | Qt::AlignLeft, true);
            HeadingBar(p, QRect(r.left() + 10, r.top() + 6, r.width() - 20, 24));
        } else if (panel.kind == "statusbar") {
            Panel(p, r);
        }
    }
    // The outline comes last so that no panel covers it. Without clearing the brush, drawPath
    // would also fill the window over everything painted so far.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 78, 88), 1.5));
    p.drawPath(WindowPath(all, 22).translated(0, 0));
}

void PaintStripEntries(QPainter& p, const Skin& s, Look look)
{
    // Entry 1 ignores the look and is the same in all three images; only the tabs, 9 to 11, and
    // the buttons change with it.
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

void PaintMain(QPainter& p, const Skin& s, Look look)
{
    for (const Item& panel : s.mainPanels) {
        if (panel.kind == "panel") {
            Panel(p, panel.rect);
        }
    }
    if (const Item* mouse = FindPanel(s.mainPanels, "mouse")) {
        Mouse(p, mouse->rect, s.main, s.texts.mouseMark);
    }
    // The lines go down before the function fields (17 to 22) and their lamps (69 to 74), which
    // then cover any line end that reaches into them.
    for (int b = 0; b < 6; ++b) {
        Leader(p, s.main[17 + b].rect, s.main[69 + b].rect);
    }
    for (int e : {23, 24, 26}) {
        HeadingBar(p, s.main[e].rect);
    }
    // Step values over the slider columns of the first level.
    for (int k = 0; k < 5; ++k) {
        // Each value takes its column from the first level's slider place and its height from
        // entry 35, so moving a slider place in the INI file moves its heading too.
        const QRect col = s.main[45 + k].rect;
        PaintedText(p, QRect(col.left(), s.main[35].rect.top(), col.width(), s.main[35].rect.height()),
            s.main[45 + k].text, kTextDim, 8.5);
    }
    for (int f = 17; f <= 22; ++f) {
        FieldLabel(p, s.main[f].rect, look);
    }
    // One pass per level. Slider places lie five to a level from entry 45: level 2, place 3 is 45
    // + 10 + 3 = 58. The last is 64, and the level lamps start right after it at 65.
    for (int i = 0; i < 4; ++i) {
        Button(p, s.main[27 + i].rect, look);
        RowName(p, s.main[37 + i].rect, s.main[37 + i].text, i, look);
        Radio(p, s.main[41 + i].rect, s.main[41 + i].text, look);
        for (int k = 0; k < 5; ++k) {
            SliderPos(p, s.main[45 + 5 * i + k].rect, look);
        }
        Led(p, s.main[65 + i].rect, kLevelColour[i], look == Look::Down);
    }
    Button(p, s.main[32].rect, look);
    Button(p, s.main[33].rect, look);
    for (int b = 0; b < 6; ++b) {
        const QRect r = s.main[69 + b].rect;
        // The lamp tells the looks apart by itself: unlit at rest, bright at full strength for
        // Over, teal at half strength for Down.
        if (look == Look::Normal) {
            Led(p, r, kTeal, false);
        } else {
            Led(p, r, look == Look::Over ? QColor(120, 236, 255) : kTeal, true, look == Look::Over ? 1.0 : 0.5);
        }
    }
}

void PaintColor(QPainter& p, const Skin& s, Look look, const QColor& swatch, bool lit)
{
    // This is a single pass in line order, so a ledmode or levelcolors line must come after the
    // panel line it lies on, or the panel is painted over it.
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
    // Nothing else on the page depends on swatch and lit, so images of one look differ only here.
    Swatch(p, s.color[11].rect, swatch, lit);
}

void PaintAdvanced(QPainter& p, const Skin& s, Look look)
{
    for (const Item& panel : s.advancedPanels) {
        if (panel.kind == "panel") {
            Panel(p, panel.rect);
        }
    }
    // Frames get a second pass, so they end up on top of the panels whatever the order of the INI
    // lines.
    for (const Item& panel : s.advancedPanels) {
        if (panel.kind == "frame") {
            p.fillRect(panel.rect, Qt::black);
            Frame(p, panel.rect);
        }
    }
    for (int e : {12, 13}) {
        HeadingBar(p, s.advanced[e].rect);
    }
    // Entry 4 is left out because the record button below has its own Down look.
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
    // Painted after the button face, which would otherwise hide it. Subtracting 9, half the dot's
    // 18 pixels, centres it vertically.
    Led(p, QRect(rec.left() + 14, rec.top() + rec.height() / 2 - 9, 18, 18), QColor(240, 50, 60), true,
        look == Look::Normal ? 0.5 : 1.0);
    Hint(p, s.advanced[11].rect, look);
    InsetField(p, s.advanced[14].rect);
    InsetField(p, s.advanced[15].rect);
}

}  // namespace

QImage NewCanvas(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is painted.
    img.fill(kOutside);
    return img;
}

QImage RenderPage(const Skin& s, Page page, Look look, const QColor& swatch, bool lit)
{
    QImage img = NewCanvas(s.size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Each step paints over the one before: ground, strip, then the page's own entries. The ground
    // takes no look, so the images of a page share it exactly.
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
QImage RenderMask(QSize size, double radius)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(WindowPath(QRect(QPoint(0, 0), size), radius));
    return img;
}

QImage Crop(const QImage& img, const QRect& r)
{
    // The copy owns its pixels and stays valid after the source image changes. Any part of r
    // outside the image comes out black in an RGB32 image rather than failing.
    return img.copy(r);
}

}  // namespace skingen
