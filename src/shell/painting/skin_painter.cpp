#include "shell/painting/skin_painter.h"

#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/macros/recorder.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/window/animation.h"
#include "core/window/pointer.h"
#include "shell/painting/large_image.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

const QImage* ImageCache::Get(const QString& path)
{
    const QFileInfo info(path);
    Entry& entry = m_images[path];
    // A first look changes nothing already drawn; a later change of the file
    // (replaced, gone, or there at last) does.
    const bool seen = entry.seen;
    entry.seen = true;
    if (!info.exists()) {
        if (entry.size != -1)
            ++m_generation;
        entry = Entry{};
        entry.seen = true;
        return nullptr;
    }
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    if (entry.size != size || entry.modified != modified) {
        ++m_decodes;
        if (seen)
            ++m_generation;
        QString refused;
        QImage image = ReadImageFile(path, m_limit, &refused);
        if (!refused.isEmpty())
            std::fprintf(stderr, "kvo-tarvo: %s\n", qPrintable(refused));
        entry.size = size;
        entry.modified = modified;
        entry.ok = !image.isNull();
        entry.image = entry.ok ? image.convertToFormat(QImage::Format_RGB32) : QImage();
    }
    return entry.ok ? &entry.image : nullptr;
}

QFont SkinFont()
{
    QFont font;
    // "宋体" itself is rarely installed on Linux; the next families have the
    // same glyphs for the skin's texts.
    // not translated: font family names
    font.setFamilies({"SimSun", "NSimSun", "宋体", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans CJK"});
    font.setPointSize(10);
    return font;
}

PaintState CapturePaintState(const Program& program, const PointerState& pointer)
{
    const Profile& profile = program.profile;
    PaintState s;
    s.page = program.animations.page.load();
    s.hoverMain = pointer.hoverMain;
    s.hoverColor = pointer.hoverColor;
    s.hoverAdvanced = pointer.hoverAdvanced;
    s.pressed = pointer.pressed;
    s.curConfig = profile.number;
    for (int b = 1; b <= BUTTON_COUNT; ++b)
        s.buttonFunc[static_cast<size_t>(b - 1)] = profile.buttonFunctions[static_cast<size_t>(b)];
    s.dpiLevel = profile.dpiLevel;
    for (size_t i = 0; i < DPI_LEVEL_COUNT; ++i) {
        s.dpiEnabled[i] = profile.dpiEnabled[i] ? 1 : 0;
        s.dpiSlider[i] = profile.dpiSliders[i];
        s.dpiValue[i] = profile.readoutSteps[i];
    }
    s.wheelStatus = profile.wheel;
    s.ledStatus = profile.lighting;
    s.dpiSpeed = profile.pointerSpeed;
    s.macroMode2 = profile.macroMode;
    const int cur = program.macros.Current();
    s.curMacroRepeatMode = cur >= 0 && cur < MAX_MACROS ? program.macros.Record(cur).byRepeatMode : 0;
    for (int m = 0; m < MAX_MACROS; ++m)
        s.macroNames[static_cast<size_t>(m)] = program.macros.NameUtf8(m);
    s.recording = program.recorder.recording;
    s.keyDownCount = program.macroEdit.keyDownCount;
    s.keyUpCount = program.macroEdit.keyUpCount;
    s.driverRunning = program.handover.driverRunning.load();
    s.runButton = program.handover.runButton.load();
    s.blinkOn = program.animations.blink.on.load();
    const MouseAbsence mouse = program.device.IsUnplugged() ? MouseAbsence::Unplugged
        : program.device.IsAwaited()                        ? MouseAbsence::Awaited
                                                            : MouseAbsence::None;
    s.texts = program.ports.texts;
    s.statusNotice = StatusNotice(s.texts, mouse, profile.repaired, s.driverRunning);
    // While a recording runs, where its keys come from matters more than a
    // repaired profile; a missing mouse still comes first.
    if (mouse == MouseAbsence::None && s.recording && program.recorder.windowKeysOnly)
        s.statusNotice = RecordingNotice(s.texts, true, true);
    // The answer to what the user just did comes before standing notes.
    if (s.statusNotice.empty())
        s.statusNotice = pointer.notice;
    if (s.statusNotice.empty() && s.driverRunning)
        s.statusNotice = program.inputProblem;
    if (s.statusNotice.empty())
        s.statusNotice = program.followNotice;
    s.ledPreviewDark = program.animations.ledPreviewDark.load();
    s.ledPreviewLevel = program.animations.ledPreviewLevel.load();
    return s;
}

PaintPlan SkinPainter::Plan(const SkinLayout& skin, const PaintState& state) const
{
    const QFontMetrics metrics(m_font);
    return BuildPaintPlan(skin, state, [&](const std::string& text) {
        const QString q = QString::fromStdString(text);
        return TextSize{metrics.horizontalAdvance(q), metrics.height()};
    });
}

void SkinPainter::Compose(QImage& canvas, const PaintPlan& plan, const QRegion* clip)
{
    const QImage* base = m_cache.Get(m_skinDir + PageImages(plan.page).canvas);
    QPainter painter(&canvas);
    if (clip)
        painter.setClipRegion(*clip);
    if (!base || base->size() != canvas.size())
        painter.fillRect(canvas.rect(), Qt::black);
    if (base)
        painter.drawImage(0, 0, *base);
    for (const CopyOp& op : plan.copies) {
        const QImage* source = m_cache.Get(m_skinDir + PaintImageFile(plan.page, op.source));
        if (source)
            painter.drawImage(QPoint(op.dx, op.dy), *source, QRect(op.sx, op.sy, op.width, op.height));
    }
    const QFontMetrics metrics(m_font);
    painter.setFont(m_font);
    for (const TextOp& t : plan.texts) {
        if (t.text.empty())
            continue;
        painter.setPen(QColor::fromRgb(t.rgb));
        painter.drawText(t.x, t.y + metrics.ascent(), QString::fromStdString(t.text));
    }
    for (const RingOp& ring : plan.rings) {
        // Two pixels wide, inside the entry so that it never spills onto a neighbour.
        painter.setPen(QPen(QColor::fromRgb(ring.rgb), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(ring.rect.x + 1.0, ring.rect.y + 1.0, ring.rect.width - 2.0, ring.rect.height - 2.0));
    }
}

QImage SkinPainter::Render(const SkinLayout& skin, const PaintState& state, QSize size)
{
    QImage canvas(size, QImage::Format_RGB32);
    Compose(canvas, Plan(skin, state), nullptr);
    return canvas;
}

quint64 SkinPainter::ImagesGeneration(const PaintPlan& plan)
{
    m_cache.Get(m_skinDir + PageImages(plan.page).canvas);
    bool looked[5] = {};
    for (const CopyOp& op : plan.copies) {
        bool& done = looked[static_cast<size_t>(op.source)];
        if (!done)
            m_cache.Get(m_skinDir + PaintImageFile(plan.page, op.source));
        done = true;
    }
    return m_cache.Generation();
}

namespace {

QRect AreaOf(const CopyOp& op)
{
    return QRect(op.dx, op.dy, op.width, op.height);
}

// Adds where the two lists of drawing steps differ: steps only one list
// has, and, when the shared steps come in another order, all of those (they
// overlap differently).
template <typename Op, typename Area>
void AddDifferences(const std::vector<Op>& before, const std::vector<Op>& after, const Area& area, QRegion& out)
{
    std::vector<const Op*> keptBefore, keptAfter;
    for (const Op& op : before) {
        if (std::find(after.begin(), after.end(), op) == after.end())
            out += area(op);
        else
            keptBefore.push_back(&op);
    }
    for (const Op& op : after) {
        if (std::find(before.begin(), before.end(), op) == before.end())
            out += area(op);
        else
            keptAfter.push_back(&op);
    }
    const bool sameOrder = std::equal(keptBefore.begin(), keptBefore.end(), keptAfter.begin(), keptAfter.end(),
        [](const Op* a, const Op* b) { return *a == *b; });
    if (!sameOrder) {
        for (const Op* op : keptBefore)
            out += area(*op);
        for (const Op* op : keptAfter)
            out += area(*op);
    }
}

}  // namespace

QRegion SkinPainter::Changes(const PaintPlan& before, const PaintPlan& after) const
{
    QRegion changed;
    AddDifferences(before.copies, after.copies, AreaOf, changed);
    const QFontMetrics metrics(m_font);
    auto textArea = [&](const TextOp& t) {
        if (t.text.empty())
            return QRect();
        const QString q = QString::fromStdString(t.text);
        // The advance box and the ink, which may reach past it; a margin
        // for the antialiased edge.
        QRect area(t.x, t.y, metrics.horizontalAdvance(q), metrics.height());
        area |= metrics.boundingRect(q).translated(t.x, t.y + metrics.ascent());
        return area.adjusted(-2, -2, 2, 2);
    };
    AddDifferences(before.texts, after.texts, textArea, changed);
    AddDifferences(
        before.rings, after.rings,
        [](const RingOp& r) { return QRect(r.rect.x, r.rect.y, r.rect.width, r.rect.height); }, changed);
    return changed;
}

QRegion SkinPainter::Update(const SkinLayout& skin, const PaintState& state, QSize size)
{
    Page& page = m_pages[state.page];
    // Several looks at the face follow one another on a page switch; all but
    // the first find nothing changed, and the plan (its texts measured) is
    // the dearer part of finding that out. The images are still looked at.
    if (page.skin == &skin && page.state == state && page.image.size() == size
        && page.imagesGeneration == ImagesGeneration(page.plan))
        return QRegion();
    PaintPlan plan = Plan(skin, state);
    const quint64 generation = ImagesGeneration(plan);
    const QRect whole(QPoint(0, 0), size);
    if (page.image.size() != size || page.imagesGeneration != generation) {
        page.image = NewLargeImage(size, QImage::Format_RGB32);
        Compose(page.image, plan, nullptr);
        page.plan = std::move(plan);
        page.imagesGeneration = generation;
        page.state = state;
        page.skin = &skin;
        ++m_wholeCompositions;
        return QRegion(whole);
    }
    const QRegion changed = Changes(page.plan, plan) & whole;
    if (!changed.isEmpty())
        Compose(page.image, plan, &changed);
    page.plan = std::move(plan);
    page.state = state;
    page.skin = &skin;
    return changed;
}

QRegion DifferingArea(const QImage& before, const QImage& after, int tile)
{
    if (before.size() != after.size() || before.format() != after.format() || before.isNull() || tile <= 0)
        return QRegion(after.rect());
    const int width = after.width(), height = after.height();
    const int bytesPerPixel = after.depth() / 8;
    if (bytesPerPixel <= 0)
        return QRegion(after.rect());
    // Gathered as rectangles and made a region once: adding them one by one
    // to a region was a good part of the comparison's time.
    std::vector<QRect> rects;
    size_t lastBand = 0;  // where the rectangles of the band above begin
    for (int top = 0; top < height; top += tile) {
        const int rows = std::min(tile, height - top);
        const size_t band = rects.size();
        // One band of tiles: each tile is compared row by row until a row
        // differs, and adjacent differing tiles join into one rectangle.
        int runStart = -1;
        for (int left = 0;; left += tile) {
            const bool end = left >= width;
            bool differs = false;
            if (!end) {
                const int columns = std::min(tile, width - left);
                const size_t offset = static_cast<size_t>(left) * static_cast<size_t>(bytesPerPixel);
                const size_t length = static_cast<size_t>(columns) * static_cast<size_t>(bytesPerPixel);
                for (int y = top; y < top + rows && !differs; ++y)
                    differs
                        = std::memcmp(before.constScanLine(y) + offset, after.constScanLine(y) + offset, length) != 0;
            }
            if (differs && runStart < 0)
                runStart = left;
            if (!differs && runStart >= 0) {
                rects.emplace_back(runStart, top, std::min(left, width) - runStart, rows);
                runStart = -1;
            }
            if (end)
                break;
        }
        // A band that differs where the one above does only makes that one
        // taller, so that the region is in the one form Qt compares equal.
        const size_t above = band - lastBand, here = rects.size() - band;
        const bool same = above > 0 && above == here
            && std::equal(rects.begin() + static_cast<std::ptrdiff_t>(lastBand),
                rects.begin() + static_cast<std::ptrdiff_t>(band), rects.begin() + static_cast<std::ptrdiff_t>(band),
                [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.width() == b.width(); });
        if (same) {
            for (size_t i = lastBand; i < band; ++i)
                rects[i].setHeight(rects[i].height() + rows);
            rects.resize(band);
        } else {
            lastBand = band;
        }
    }
    QRegion area;
    area.setRects(rects.data(), static_cast<int>(rects.size()));
    return area;
}

void SkinPainter::Release()
{
    m_pages.clear();
    m_cache.Clear();
}

const QImage* SkinPainter::Composed(int page) const
{
    const auto found = m_pages.find(page);
    return found == m_pages.end() ? nullptr : &found->second.image;
}
