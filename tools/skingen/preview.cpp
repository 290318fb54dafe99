// Puts together the painted images and the labels the program would draw on them, for looking at the skin.
#include "skingen/preview.h"

#include "core/profile/profile.h"

#include "skingen/palette.h"
#include "skingen/picker.h"
#include "skingen/warning.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace skingen {

namespace {

// The pages as the program shows them in their resting state: current
// profile 1, default functions, all four DPI levels on, labels in white.
void DrawLabel(QPainter& p, const QRect& r, const QString& text, const QColor& colour, bool leftAligned = false)
{
    p.setFont(UiFont(10));
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    // Centring splits the spare width: a 60 wide entry with a 24 wide text starts 18 in. A text
    // wider than its entry gives a negative offset and spills over the edges, since nothing clips
    // or shortens it.
    const int x = leftAligned ? r.left() + 5 : r.left() + (r.width() - w) / 2;
    p.setPen(colour);
    // drawText takes the baseline, not the top, so the ascent is added to the centred top edge.
    p.drawText(QPoint(x, r.top() + (r.height() - h) / 2 + fm.ascent()), text);
}

// Copies a rectangle to the same place it has in the source, so both images must share the page's
// coordinates. It opens its own painter on the canvas, so the caller must have none active there.
void CopyEntry(QImage& canvas, const QImage& from, const QRect& r)
{
    QPainter p(&canvas);
    p.drawImage(r.topLeft(), from, r);
}

}  // namespace

// Works on a copy of the resting page: entries in another look are pasted first and labels drawn
// last, because a pasted entry would cover text already there.
QImage Preview(
    const Skin& s, Page page, const QImage& normal, const QImage& over, const QImage& down, const QImage& slider)
{
    QImage canvas = normal.copy();
    CopyEntry(canvas, down, s.main[4].rect);
    CopyEntry(canvas, down, s.main[page == Page::Main ? 9 : page == Page::Advanced ? 10 : 11].rect);
    CopyEntry(canvas, over, s.main[3].rect);
    // Codes count from 1, so code 1 reads element 0. A code past the table gives an empty label; 0
    // must not be passed.
    const auto name
        = [&](int code) { return code <= int(s.functionNames.size()) ? s.functionNames[size_t(code - 1)] : QString(); };
    // Codes 5 and 4 are swapped on purpose of order here: entry 20 shows code 5 and entry 21 code
    // 4.
    const QStringList fun = {name(1), name(2), name(3), name(5), name(4), name(6)};
    if (page == Page::Main) {
        CopyEntry(canvas, down, s.main[65].rect);
        const int steps[4] = {1, 2, 4, 0};
        QPainter p(&canvas);
        for (int i = 0; i < 4; ++i) {
            const QRect knob = s.main[DpiSliderEntry(i, steps[i])].rect;
            // The slider image is already a cut-out, so it is read from its own corner, which
            // CopyEntry could not do.
            p.drawImage(knob.topLeft(), slider, QRect(0, 0, knob.width(), knob.height()));
        }
        // Ends this painter before CopyEntry opens another on the same canvas.
        p.end();
        for (int i = 0; i < 4; ++i) {
            CopyEntry(canvas, down, s.main[27 + i].rect);
        }
        CopyEntry(canvas, down, s.main[32].rect);
        CopyEntry(canvas, over, s.main[70].rect);
        CopyEntry(canvas, over, s.main[18].rect);
    } else if (page == Page::Color) {
        CopyEntry(canvas, down, s.color[0].rect);
    } else {
        CopyEntry(canvas, down, s.advanced[9].rect);
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The first 17 labels come from the main table on every page. The colour page adds 11 of its
    // own (17 + 11 = 28), the advanced page 20.
    const int count = page == Page::Color ? 28 : 37;
    for (int f = 0; f < count; ++f) {
        const QColor colour = f == 1 ? QColor(255, 255, 0) : QColor(255, 255, 255);
        // Must be tested first, or the branch for entries below 17 would draw the INI label
        // instead.
        if (f == 1) {
            DrawLabel(p, s.main[1].rect, s.texts.previewStatus, colour);
        } else if (page == Page::Main && f >= 17 && f <= 22) {
            DrawLabel(p, s.main[f].rect, fun[f - 17], f == 18 ? QColor(255, 0, 0) : colour, true);
        } else if (page == Page::Main || f < 17) {
            DrawLabel(p, s.main[f].rect, s.main[f].text, colour);
        } else if (page == Page::Color) {
            const int k = f - 17;
            DrawLabel(p, s.color[k].rect, k == 9 ? QString("1200") : s.color[k].text, colour);
        } else {
            const int k = f - 17;
            DrawLabel(p, s.advanced[k].rect, s.advanced[k].text, colour);
        }
    }
    return canvas;
}

// First picker with row 3 hovered beside the second level of row 10.
QImage PickerPreview(const SkinLayout& layout, int menuW, int menuRow, int subW, int subRow)
{
    const QImage menuFace = RenderPicker(menuW, menuRow, 10, Look::Normal, true);
    const QImage menuOver = RenderPicker(menuW, menuRow, 10, Look::Over, true);
    const QImage subFace = RenderPicker(subW, subRow, 12, Look::Normal, false);
    const QImage subDown = RenderPicker(subW, subRow, 12, Look::Down, false);
    // Leaves a margin of 10 on each side; the height has one pixel more for the face's closing
    // line.
    QImage pickers(menuW + subW + 20, 10 * menuRow + 21, QImage::Format_RGB32);
    pickers.fill(kGround2);
    {
        QPainter p(&pickers);
        p.drawImage(10, 10, menuFace);
        p.drawImage(10, 10 + 9 * menuRow, menuOver, 0, 9 * menuRow, menuW, menuRow);
        p.drawImage(10 + menuW, 10, subFace, 0, 0, subW, 10 * subRow + 1);
        // Row 3 starts two row heights down, in the face and on the canvas alike.
        p.drawImage(10 + menuW, 10 + 2 * subRow, subDown, 0, 2 * subRow, subW, subRow);
        for (int r = 1; r <= 10; ++r) {
            DrawLabel(p, QRect(10, 10 + (r - 1) * menuRow, menuW, menuRow),
                QString::fromStdString(layout.functionNames[static_cast<size_t>(r - 1)]),
                r == 10 ? Qt::red : Qt::white);
            // Rows 1 to 10 read elements 30 to 39, which are codes 31 to 40.
            DrawLabel(p, QRect(10 + menuW, 10 + (r - 1) * subRow, subW, subRow),
                QString::fromStdString(layout.functionNames[static_cast<size_t>(30 + r - 1)]), Qt::white);
        }
    }
    return pickers;
}

QImage WarningPreview(const Skin& s, QSize warnSize)
{
    QImage warning = RenderWarning(s, warnSize, Look::Normal);
    {
        QPainter p(&warning);
        // Only entry 0 is taken from the Over look, before the labels go on top.
        p.drawImage(s.warning[0].rect.topLeft(), RenderWarning(s, warnSize, Look::Over), s.warning[0].rect);
        for (int k = 0; k < 3; ++k) {
            DrawLabel(p, s.warning[k].rect, s.warning[k].text, Qt::red);
        }
    }
    return warning;
}

}  // namespace skingen
