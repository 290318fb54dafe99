/*
 * Turns a skin's mask image into regions, the lists of rectangles that give the window its
 * outline. BuildOutline scans the mask into horizontal bands of runs, XorRect toggles one
 * rectangle in such a region, and BuildWindowShape chains them into the plain outline and a second
 * region with three control rectangles toggled. A region's rectangles stay sorted by band from top
 * to bottom and by x inside a band, and the lookups and XorRect rely on that order.
 * InstallWindowShape stores the result in the globals; it reads the control rectangles from
 * globals too, so those must be filled first.
 */
#include "skin/window_shape.h"

#include "platform/ports.h"

#include <algorithm>
#include <limits>

int32_t g_nSkinWidth = 0;
int32_t g_nSkinHeight = 0;
std::string g_strMaskPath;
ShapeRegion g_rgnWindow;
ShapeRegion g_rgnPaint;

namespace {

// Coordinates are kept within half the int range so that no width or sum of
// two coordinates can overflow, whatever a hand-edited skin holds.
constexpr int64_t kCoordLimit = std::numeric_limits<int32_t>::max() / 2;

// Takes 64 bits so that callers can add or subtract two 32-bit values before the clamp: 2147483647
// + 10 becomes 1073741823 instead of overflowing.
int32_t ClampCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit));
}

// One horizontal band [y0, y1) whose rows all hold the same runs, given as
// sorted toggle points: start0, end0, start1, end1, ...
struct Band {
    int32_t y0;
    int32_t y1;
    std::vector<int32_t> bounds;
};

// Appends the runs of one band to the region, merging with the band above
// when that one ends here and holds the same runs.
class RegionBuilder {
public:
    // Bands must come from top to bottom. An empty run list adds nothing and leaves a gap, so the
    // next band does not touch the last one and cannot merge across it.
    void Add(int32_t y0, int32_t y1, const std::vector<int32_t>& bounds) {
        if (bounds.empty() || y1 <= y0) {
            return;
        }
        if (!m_bands.empty() && m_bands.back().y1 == y0 && m_bands.back().bounds == bounds) {
            m_bands.back().y1 = y1;
            return;
        }
        m_bands.push_back(Band{y0, y1, bounds});
    }

    ShapeRegion Finish() {
        ShapeRegion region;
        for (const Band& band : m_bands) {
            // Toggle points are read in pairs: {2, 5, 8, 9} gives one rectangle at x 2 with width
            // 3 and one at x 8 with width 1.
            for (size_t i = 0; i + 1 < band.bounds.size(); i += 2) {
                region.rects.push_back(
                    SkinRect{band.bounds[i], band.y0, band.bounds[i + 1] - band.bounds[i], band.y1 - band.y0});
            }
        }
        return region;
    }

private:
    std::vector<Band> m_bands;
};

std::vector<Band> ToBands(const ShapeRegion& region) {
    std::vector<Band> bands;
    for (const SkinRect& r : region.rects) {
        // A change of y starts a new band. The band's height comes from its first rectangle, so
        // all rectangles of a band must be adjacent in the list and equally high.
        if (bands.empty() || bands.back().y0 != r.y) {
            bands.push_back(Band{r.y, r.y + r.height, {}});
        }
        bands.back().bounds.push_back(r.x);
        bands.back().bounds.push_back(r.x + r.width);
    }
    return bands;
}

// Symmetric difference of two run lists: the sorted union of their toggle
// points with equal pairs cancelled (equal points toggle twice).
std::vector<int32_t> XorBounds(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    std::vector<int32_t> merged;
    merged.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged));
    std::vector<int32_t> out;
    out.reserve(merged.size());
    for (size_t i = 0; i < merged.size(); ++i) {
        // Runs {2, 8} and {2, 5} merge to 2, 2, 5, 8; the pair of 2s cancels and {5, 8} is left,
        // the part only one of them covers.
        if (i + 1 < merged.size() && merged[i] == merged[i + 1]) {
            ++i;
            continue;
        }
        out.push_back(merged[i]);
    }
    return out;
}

// An inverted edge rectangle gets a negative size here, and XorRect then returns its region
// unchanged.
SkinRect ToSkinRect(const EdgeRect& e) {
    return SkinRect{e.left, e.top, ClampCoord(int64_t{e.right} - e.left), ClampCoord(int64_t{e.bottom} - e.top)};
}

}  // namespace

bool ShapeRegion::Contains(int32_t px, int32_t py) const {
    // Bands are sorted and disjoint, so their bottoms rise with their tops.
    auto it = std::partition_point(rects.begin(), rects.end(),
                                   [py](const SkinRect& r) { return int64_t{r.y} + r.height <= py; });
    // The search stops at the first band that ends below py. If that band also starts below py,
    // the point lies in a gap between bands.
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

SkinRect ShapeRegion::Bounds() const {
    if (rects.empty()) {
        return {};
    }
    int32_t left = rects.front().x;
    int32_t right = rects.front().x + rects.front().width;
    for (const SkinRect& r : rects) {
        left = std::min(left, r.x);
        right = std::max(right, r.x + r.width);
    }
    // The band order gives top and bottom from the first and last rectangle, while left and right
    // need the loop because any band may be the widest.
    const int32_t top = rects.front().y;
    const int32_t bottom = rects.back().y + rects.back().height;
    return SkinRect{left, top, right - left, bottom - top};
}

ShapeRegion BuildOutline(const MaskView& mask) {
    RegionBuilder builder;
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0 || mask.strideInPixels < mask.width) {
        return builder.Finish();
    }
    std::vector<int32_t> runs;
    std::vector<int32_t> bandRuns;
    int32_t bandTop = 0;
    for (int32_t y = 0; y < mask.height; ++y) {
        const uint32_t* row = mask.pixels + static_cast<size_t>(y) * static_cast<size_t>(mask.strideInPixels);
        runs.clear();
        bool inside = false;
        for (int32_t x = 0; x < mask.width; ++x) {
            const bool kept = !IsMaskBackground(row[x]);
            if (kept != inside) {
                runs.push_back(x);
                inside = kept;
            }
        }
        // Closes a run that reaches the right edge, which keeps the number of toggle points even.
        if (inside) {
            runs.push_back(mask.width);
        }
        // The first row has nothing above to compare with, so it only becomes the open band.
        if (y == 0) {
            bandRuns.swap(runs);
            continue;
        }
        // A band is added only once a row differs from it. The swap keeps the new row's runs and
        // hands the old buffer back for reuse.
        if (runs != bandRuns) {
            builder.Add(bandTop, y, bandRuns);
            bandRuns.swap(runs);
            bandTop = y;
        }
    }
    // No differing row follows the last band, so it is still open when the loop ends.
    builder.Add(bandTop, mask.height, bandRuns);
    return builder.Finish();
}

ShapeRegion XorRect(const ShapeRegion& region, const SkinRect& rect) {
    if (rect.Empty()) {
        return region;
    }
    const int32_t rx0 = ClampCoord(rect.x);
    const int32_t rx1 = ClampCoord(int64_t{rect.x} + rect.width);
    const int32_t ry0 = ClampCoord(rect.y);
    const int32_t ry1 = ClampCoord(int64_t{rect.y} + rect.height);
    if (rx1 <= rx0 || ry1 <= ry0) {
        return region;
    }
    const std::vector<Band> bands = ToBands(region);
    // Cutting at each top and bottom leaves slices in which neither the region nor the rectangle
    // changes. A band 0 to 10 and a rectangle 4 to 6 give the slices 0-4, 4-6 and 6-10.
    std::vector<int32_t> cuts{ry0, ry1};
    for (const Band& b : bands) {
        cuts.push_back(b.y0);
        cuts.push_back(b.y1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    const std::vector<int32_t> rectRun{rx0, rx1};
    const std::vector<int32_t> none;
    RegionBuilder builder;
    size_t next = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int32_t a = cuts[i];
        const int32_t b = cuts[i + 1];
        // Slices and bands both run downwards, so next never has to move back.
        while (next < bands.size() && bands[next].y1 <= a) {
            ++next;
        }
        const bool inBand = next < bands.size() && bands[next].y0 <= a;
        const std::vector<int32_t>& bounds = inBand ? bands[next].bounds : none;
        if (a >= ry0 && a < ry1) {
            builder.Add(a, b, XorBounds(bounds, rectRun));
        } else {
            builder.Add(a, b, bounds);
        }
    }
    return builder.Finish();
}

WindowShape BuildWindowShape(const MaskView& mask, const EdgeRect& editMacroName, const EdgeRect& listEvents,
                             const EdgeRect& listMacros) {
    WindowShape shape;
    if (mask.pixels != nullptr && mask.width > 0 && mask.height > 0) {
        shape.width = mask.width;
        shape.height = mask.height;
    }
    shape.window = BuildOutline(mask);
    // Toggling cuts a control's rectangle out where it lies inside the outline, but would add any
    // part outside it, and an area shared by two of the rectangles would toggle back.
    shape.paint = XorRect(XorRect(XorRect(shape.window, ToSkinRect(editMacroName)), ToSkinRect(listEvents)),
                          ToSkinRect(listMacros));
    return shape;
}

std::string MaskLoadFailureText(const std::string& maskPath) {
    return "无法加载皮肤图片：" + maskPath;
}

bool InstallWindowShape(const MaskView* mask, const std::string& maskPath) {
    // The path is stored before the mask is checked, so it changes even on failure, while the size
    // and both regions keep their earlier values then.
    g_strMaskPath = maskPath;
    if (mask == nullptr || mask->pixels == nullptr || mask->width <= 0 || mask->height <= 0) {
        if (Ui* ui = GetPorts().ui) {
            ui->MessageBox(MaskLoadFailureText(maskPath));
        }
        return false;
    }
    WindowShape shape = BuildWindowShape(*mask, g_rcEditMacroName, g_rcListEvents, g_rcListMacros);
    g_nSkinWidth = shape.width;
    g_nSkinHeight = shape.height;
    g_rgnWindow = std::move(shape.window);
    g_rgnPaint = std::move(shape.paint);
    return true;
}
