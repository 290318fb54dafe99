// The outline and the paint region against a direct per-pixel evaluation of
// the rule: start from the full skin rectangle, toggle every light pixel and
// then every control rectangle.
#include "core/window/window_shape.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr uint32_t kDark = 0xFF000000;
constexpr uint32_t kLight = 0xFFFFFFFF;

struct Mask {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;

    Mask(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& at) : width(w), height(h)
    {
        // A stride wider than the row, as QImage rows may be padded.
        pixels.assign(static_cast<size_t>((w + 3) * h), 0xFF123456);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                pixels[static_cast<size_t>(y * (w + 3) + x)] = at(x, y);
            }
        }
    }
    MaskView View() const { return MaskView{width, height, pixels.data(), width + 3}; }
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * (width + 3) + x)]; }
};

// Every pixel of the area around the mask, by the rule itself.
void ExpectSameAsPerPixelRule(const Mask& mask, const std::vector<SkinRect>& holes, const ShapeRegion& region)
{
    const int32_t margin = 12;
    for (int32_t y = -margin; y < mask.height + margin; ++y) {
        for (int32_t x = -margin; x < mask.width + margin; ++x) {
            bool in = x >= 0 && y >= 0 && x < mask.width && y < mask.height && !IsMaskBackground(mask.At(x, y));
            for (const SkinRect& h : holes) {
                in ^= h.Contains(x, y);
            }
            ASSERT_EQ(region.Contains(x, y), in) << "pixel " << x << "," << y;
        }
    }
}

// The form the shell's QRegion::setRects needs.
void ExpectBanded(const ShapeRegion& region)
{
    const auto& r = region.rects;
    for (size_t i = 0; i < r.size(); ++i) {
        ASSERT_GT(r[i].width, 0);
        ASSERT_GT(r[i].height, 0);
        if (i == 0) {
            continue;
        }
        const SkinRect& p = r[i - 1];
        if (p.y == r[i].y) {
            ASSERT_EQ(p.height, r[i].height);
            ASSERT_LT(p.x + p.width, r[i].x) << "rectangles of a band touch or overlap";
        } else {
            ASSERT_LE(p.y + p.height, r[i].y) << "bands overlap or are out of order";
        }
    }
}

uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r << 16 | g << 8 | b);
}

struct MaskCase {
    const char* name;
    int32_t width;
    int32_t height;
    std::function<uint32_t(int32_t, int32_t)> at;
};

std::vector<MaskCase> Masks()
{
    return {
        {"all dark", 17, 9, [](int32_t, int32_t) { return kDark; }},
        {"all light", 17, 9, [](int32_t, int32_t) { return kLight; }},
        {"one pixel", 1, 1, [](int32_t, int32_t) { return kDark; }},
        {"rounded rectangle", 60, 40,
            [](int32_t x, int32_t y) {
                const int32_t dx = std::max({0, 8 - x, x - 51}), dy = std::max({0, 8 - y, y - 31});
                return dx * dx + dy * dy <= 64 ? kDark : kLight;
            }},
        {"checkerboard", 23, 19, [](int32_t x, int32_t y) { return (x + y) % 2 ? kDark : kLight; }},
        {"vertical stripes", 31, 7, [](int32_t x, int32_t) { return x % 3 ? kLight : kDark; }},
        {"noise", 64, 48,
            [](int32_t x, int32_t y) {
                uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
                h = h * 2654435761u;
                return (h >> 13) & 1 ? kDark : kLight;
            }},
        {"threshold edges", 6, 3,
            [](int32_t x, int32_t y) {
                // Each channel at 100 keeps the pixel; all three at 101 cut it.
                const uint32_t row[6] = {Rgb(101, 101, 101), Rgb(100, 255, 255), Rgb(255, 100, 255), Rgb(255, 255, 100),
                    Rgb(200, 150, 101), Rgb(0, 0, 0)};
                return row[(x + y) % 6];
            }},
    };
}

TEST(WindowShape, OutlineEqualsPerPixelRule)
{
    for (const MaskCase& c : Masks()) {
        SCOPED_TRACE(c.name);
        const Mask mask(c.width, c.height, c.at);
        const ShapeRegion outline = BuildOutline(mask.View());
        ExpectBanded(outline);
        ExpectSameAsPerPixelRule(mask, {}, outline);
    }
}

TEST(WindowShape, ThresholdIsStrictAbove100)
{
    const uint32_t pixels[2] = {Rgb(101, 101, 101), Rgb(100, 255, 255)};
    const ShapeRegion outline = BuildOutline(MaskView{2, 1, pixels, 2});
    EXPECT_FALSE(outline.Contains(0, 0));
    EXPECT_TRUE(outline.Contains(1, 0));
}

TEST(WindowShape, EqualRowsMergeIntoOneBand)
{
    const Mask mask(50, 30, [](int32_t x, int32_t) { return x >= 10 && x < 40 ? kDark : kLight; });
    const ShapeRegion outline = BuildOutline(mask.View());
    EXPECT_EQ(outline.rects, (std::vector<SkinRect>{{10, 0, 30, 30}}));
}

TEST(WindowShape, PaintRegionCutsControlsByExclusiveOr)
{
    const Mask mask(60, 40, [](int32_t x, int32_t y) { return x < 50 && y < 35 ? kDark : kLight; });
    struct HoleCase {
        const char* name;
        EdgeRect edit, events, macros;
    };
    const HoleCase cases[] = {
        {"inside", {5, 5, 15, 10}, {20, 5, 40, 30}, {5, 12, 15, 30}},
        {"reaching outside adds the outside part", {40, 30, 58, 39}, {-4, -3, 6, 4}, {0, 0, 0, 0}},
        {"overlapping holes cancel where they overlap", {5, 5, 25, 25}, {15, 15, 35, 35}, {10, 10, 12, 40}},
        {"empty and inverted places do nothing", {5, 5, 5, 30}, {30, 30, 10, 10}, {0, 0, 0, 0}},
    };
    for (const HoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowShape shape = BuildWindowShape(mask.View(), c.edit, c.events, c.macros);
        EXPECT_EQ(shape.width, 60);
        EXPECT_EQ(shape.height, 40);
        ExpectBanded(shape.paint);
        ExpectSameAsPerPixelRule(mask, {}, shape.window);
        auto toRect = [](const EdgeRect& e) { return SkinRect{e.left, e.top, e.right - e.left, e.bottom - e.top}; };
        ExpectSameAsPerPixelRule(mask, {toRect(c.edit), toRect(c.events), toRect(c.macros)}, shape.paint);
    }
}

TEST(WindowShape, HolesOnNoiseMaskStillExact)
{
    const Mask mask(64, 48, Masks()[6].at);
    const EdgeRect a{3, 3, 30, 20}, b{20, 10, 70, 30}, c{-5, 40, 10, 60};
    const WindowShape shape = BuildWindowShape(mask.View(), a, b, c);
    ExpectBanded(shape.paint);
    ExpectSameAsPerPixelRule(mask, {{3, 3, 27, 17}, {20, 10, 50, 20}, {-5, 40, 15, 20}}, shape.paint);
}

TEST(WindowShape, ExtremeRectanglesDoNotOverflow)
{
    const Mask mask(8, 8, [](int32_t, int32_t) { return kDark; });
    const int32_t big = std::numeric_limits<int32_t>::max();
    const ShapeRegion r = XorRect(BuildOutline(mask.View()), SkinRect{-big, -big, big, big});
    ExpectBanded(r);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(-100, -100));
}

TEST(WindowShape, BoundsCoverEveryRectangle)
{
    const Mask mask(60, 40, Masks()[3].at);
    EXPECT_EQ(BuildOutline(mask.View()).Bounds(), (SkinRect{0, 0, 60, 40}));
    EXPECT_EQ(ShapeRegion{}.Bounds(), SkinRect{});
}

TEST(WindowShape, InstallStoresSizeAndRegions)
{
    SkinLayout skin;
    skin.macroNameEdit = {1, 1, 3, 3};
    WindowShape shape;
    const Mask mask(10, 6, [](int32_t, int32_t) { return kDark; });
    const MaskView view = mask.View();
    ASSERT_TRUE(InstallWindowShape(shape, nullptr, nullptr, skin, &view, "/p/skins/main_mask.jpg"));
    EXPECT_EQ(shape.width, 10);
    EXPECT_EQ(shape.height, 6);
    EXPECT_EQ(shape.maskPath, "/p/skins/main_mask.jpg");
    EXPECT_TRUE(shape.window.Contains(1, 1));  // the window keeps the control place
    EXPECT_FALSE(shape.paint.Contains(1, 1));  // the paint region does not
    EXPECT_TRUE(shape.paint.Contains(3, 3));
}

TEST(WindowShape, UnloadableMaskStopsWithMessageNamingTheFile)
{
    FakeUi ui;
    const SkinLayout skin;
    WindowShape shape;
    EXPECT_FALSE(InstallWindowShape(shape, &ui, nullptr, skin, nullptr, "/p/skins/main_mask.jpg"));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("/p/skins/main_mask.jpg"), std::string::npos);
    EXPECT_EQ(shape.width, 0);
}

}  // namespace
