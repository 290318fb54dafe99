#include "core/window/window_shape.h"

#include "core/ports.h"
#include "core/texts.h"

#include <algorithm>
#include <limits>

namespace {

// Coordinates are kept within half the int range so that no width or sum of
// two coordinates can overflow, whatever a hand-edited skin holds.
constexpr int64_t kCoordLimit = std::numeric_limits<int32_t>::max() / 2;

int32_t ClampCoord(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit));
}

// Turns bands of runs, given top to bottom, into banded rectangles, merging a
// band into the one above when that one ends where it starts and holds the
// same runs. Runs are sorted toggle points: start0, end0, start1, end1, ...
class BandEmitter {
public:
    explicit BandEmitter(ShapeRegion& out) : m_out(out) { }
    ~BandEmitter() { Flush(); }

    void Add(int32_t y0, int32_t y1, const std::vector<int32_t>& bounds)
    {
        if (bounds.empty() || y1 <= y0) {
            return;
        }
        if (m_pendingY1 == y0 && m_pending == bounds) {
            m_pendingY1 = y1;
            return;
        }
        Flush();
        m_pending.assign(bounds.begin(), bounds.end());
        m_pendingY0 = y0;
        m_pendingY1 = y1;
    }

    void Flush()
    {
        for (size_t i = 0; i + 1 < m_pending.size(); i += 2) {
            m_out.rects.push_back(
                SkinRect{m_pending[i], m_pendingY0, m_pending[i + 1] - m_pending[i], m_pendingY1 - m_pendingY0});
        }
        m_pending.clear();
        m_pendingY1 = std::numeric_limits<int32_t>::min();
    }

private:
    ShapeRegion& m_out;
    std::vector<int32_t> m_pending;
    int32_t m_pendingY0 = 0;
    int32_t m_pendingY1 = std::numeric_limits<int32_t>::min();
};

// Symmetric difference of two run lists into out: the sorted union of their
// toggle points with equal pairs cancelled (an equal point toggles twice).
void XorBounds(const std::vector<int32_t>& a, int32_t b0, int32_t b1, std::vector<int32_t>& out)
{
    out.clear();
    const int32_t b[2] = {b0, b1};
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < 2) {
        int32_t v;
        if (j >= 2 || (i < a.size() && a[i] < b[j])) {
            v = a[i++];
        } else {
            v = b[j++];
        }
        if (!out.empty() && out.back() == v) {
            out.pop_back();
        } else {
            out.push_back(v);
        }
    }
}

SkinRect ToSkinRect(const EdgeRect& e)
{
    return SkinRect{e.left, e.top, ClampCoord(int64_t{e.right} - e.left), ClampCoord(int64_t{e.bottom} - e.top)};
}

}  // namespace

bool ShapeRegion::Contains(int32_t px, int32_t py) const
{
    // Bands are sorted and disjoint, so their bottoms rise with their tops.
    auto it = std::partition_point(
        rects.begin(), rects.end(), [py](const SkinRect& r) { return int64_t{r.y} + r.height <= py; });
    if (it == rects.end() || it->y > py) {
        return false;
    }
    for (const int32_t bandY = it->y; it != rects.end() && it->y == bandY; ++it) {
        if (it->Contains(px, py)) {
            return true;
        }
    }
    return false;
}

SkinRect ShapeRegion::Bounds() const
{
    if (rects.empty()) {
        return {};
    }
    int32_t left = rects.front().x;
    int32_t right = rects.front().x + rects.front().width;
    for (const SkinRect& r : rects) {
        left = std::min(left, r.x);
        right = std::max(right, r.x + r.width);
    }
    const int32_t top = rects.front().y;
    const int32_t bottom = rects.back().y + rects.back().height;
    return SkinRect{left, top, right - left, bottom - top};
}

ShapeRegion BuildOutline(const MaskView& mask)
{
    ShapeRegion outline;
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0 || mask.strideInPixels < mask.width) {
        return outline;
    }
    BandEmitter builder(outline);
    std::vector<int32_t> runs;
    std::vector<int32_t> bandRuns;
    int32_t bandTop = 0;
    for (int32_t y = 0; y < mask.height; ++y) {
        const uint32_t* row = mask.pixels + static_cast<size_t>(y) * static_cast<size_t>(mask.strideInPixels);
        // Branch-free: every column writes its x, and the count advances only
        // where the pixel differs from its left neighbour, so noisy masks cost
        // no mispredictions.
        runs.resize(static_cast<size_t>(mask.width) + 1);
        size_t count = 0;
        uint32_t inside = 0;
        for (int32_t x = 0; x < mask.width; ++x) {
            const uint32_t kept = IsMaskBackground(row[x]) ? 0u : 1u;
            runs[count] = x;
            count += kept ^ inside;
            inside = kept;
        }
        runs[count] = mask.width;
        count += inside;
        runs.resize(count);
        if (y == 0) {
            bandRuns.swap(runs);
            continue;
        }
        if (runs != bandRuns) {
            builder.Add(bandTop, y, bandRuns);
            bandRuns.swap(runs);
            bandTop = y;
        }
    }
    builder.Add(bandTop, mask.height, bandRuns);
    builder.Flush();
    return outline;
}

ShapeRegion XorRects(const ShapeRegion& region, const std::vector<SkinRect>& rects)
{
    struct Span {
        int32_t x0, x1, y0, y1;
    };
    std::vector<Span> spans;
    std::vector<int32_t> cuts;
    for (const SkinRect& rect : rects) {
        const int32_t x0 = ClampCoord(rect.x);
        const int32_t x1 = ClampCoord(int64_t{rect.x} + rect.width);
        const int32_t y0 = ClampCoord(rect.y);
        const int32_t y1 = ClampCoord(int64_t{rect.y} + rect.height);
        if (!rect.Empty() && x0 < x1 && y0 < y1) {
            spans.push_back(Span{x0, x1, y0, y1});
            cuts.push_back(y0);
            cuts.push_back(y1);
        }
    }
    if (spans.empty()) {
        return region;
    }
    // Band tops and bottoms split the y axis too.
    for (size_t i = 0; i < region.rects.size(); ++i) {
        if (i == 0 || region.rects[i].y != region.rects[i - 1].y) {
            cuts.push_back(region.rects[i].y);
            cuts.push_back(region.rects[i].y + region.rects[i].height);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    ShapeRegion result;
    result.rects.reserve(region.rects.size() + 4 * spans.size());
    BandEmitter emitter(result);
    std::vector<int32_t> bounds;
    std::vector<int32_t> scratch;
    size_t next = 0;  // first rectangle of the band at or below the segment
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        const int32_t a = cuts[c];
        const int32_t b = cuts[c + 1];
        while (next < region.rects.size() && region.rects[next].y + region.rects[next].height <= a) {
            ++next;
        }
        bounds.clear();
        for (size_t k = next;
             k < region.rects.size() && region.rects[k].y <= a && region.rects[k].y == region.rects[next].y; ++k) {
            bounds.push_back(region.rects[k].x);
            bounds.push_back(region.rects[k].x + region.rects[k].width);
        }
        for (const Span& s : spans) {
            if (a >= s.y0 && a < s.y1) {
                XorBounds(bounds, s.x0, s.x1, scratch);
                bounds.swap(scratch);
            }
        }
        emitter.Add(a, b, bounds);
    }
    emitter.Flush();
    return result;
}

ShapeRegion XorRect(const ShapeRegion& region, const SkinRect& rect)
{
    return XorRects(region, {rect});
}

WindowShape BuildWindowShape(
    const MaskView& mask, const EdgeRect& editMacroName, const EdgeRect& listEvents, const EdgeRect& listMacros)
{
    WindowShape shape;
    if (mask.pixels != nullptr && mask.width > 0 && mask.height > 0) {
        shape.width = mask.width;
        shape.height = mask.height;
    }
    shape.window = BuildOutline(mask);
    shape.paint = XorRects(shape.window, {ToSkinRect(editMacroName), ToSkinRect(listEvents), ToSkinRect(listMacros)});
    return shape;
}

std::string MaskLoadFailureText(const Texts* texts, const std::string& maskPath)
{
    return FillText(Translated(texts, KVO_TR("WindowShape", "无法加载皮肤图片：%1")), {maskPath});
}

bool InstallWindowShape(WindowShape& shape, Ui* ui, const Texts* texts, const SkinLayout& skin, const MaskView* mask,
    const std::string& maskPath)
{
    shape.maskPath = maskPath;
    if (mask == nullptr || mask->pixels == nullptr || mask->width <= 0 || mask->height <= 0) {
        if (ui) {
            ui->MessageBox(MaskLoadFailureText(texts, maskPath));
        }
        return false;
    }
    WindowShape built = BuildWindowShape(*mask, skin.macroNameEdit, skin.eventList, skin.macroList);
    shape.width = built.width;
    shape.height = built.height;
    shape.window = std::move(built.window);
    shape.paint = std::move(built.paint);
    return true;
}
