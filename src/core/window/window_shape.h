// The window's outline cut from the mask image, and the repaint region of the
// advanced page (the outline with the child controls cut out). Pure: the
// shell decodes the image, hands the pixels in and turns the rectangles into
// its own region type (QRegion::setRects accepts them as they are).
#pragma once

#include "core/window/skin_files.h"

#include <cstdint>
#include <string>
#include <vector>

class Texts;
class Ui;

// Row-major pixels as 0xAARRGGBB words (QImage::Format_RGB32 / ARGB32).
struct MaskView {
    int32_t width = 0;
    int32_t height = 0;
    const uint32_t* pixels = nullptr;
    int32_t strideInPixels = 0;  // words from one row to the next
};

// Light pixels are outside the window: red, green and blue all above 100.
constexpr bool IsMaskBackground(uint32_t argb)
{
    return ((argb >> 16) & 0xFF) > 100 && ((argb >> 8) & 0xFF) > 100 && (argb & 0xFF) > 100;
}

// A set of pixels as y-x banded rectangles: sorted by y, then x; rectangles
// of one band share y and height; none overlap or touch horizontally; equal
// neighbouring bands are merged. Two regions are equal exactly when they hold
// the same pixels.
struct ShapeRegion {
    std::vector<SkinRect> rects;

    bool Contains(int32_t px, int32_t py) const;
    bool Empty() const { return rects.empty(); }
    // The smallest rectangle holding every pixel (empty for an empty region).
    SkinRect Bounds() const;
    bool operator==(const ShapeRegion&) const = default;
};

// The outline of the mask: every pixel that is not background.
ShapeRegion BuildOutline(const MaskView& mask);

// region XOR rect, as the platform's exclusive-or combine: a rectangle
// reaching outside the region adds that outside part.
ShapeRegion XorRect(const ShapeRegion& region, const SkinRect& rect);
// The same with several rectangles in turn, in one pass over the region.
ShapeRegion XorRects(const ShapeRegion& region, const std::vector<SkinRect>& rects);

// The running program keeps the one InstallWindowShape made (window thread);
// a freshly built shape has no size and no outline.
struct WindowShape {
    int32_t width = 0;
    int32_t height = 0;
    ShapeRegion window;    // the outline
    ShapeRegion paint;     // outline ^ macro-name edit ^ event list ^ macro list
    std::string maskPath;  // the image the outline was cut from (set by InstallWindowShape)
};

// The start-up step as a pure function: the outline, and the paint region
// with the three control places (edge rectangles) cut by exclusive-or in this
// order: macro-name edit box, event list, macro-name list.
WindowShape BuildWindowShape(
    const MaskView& mask, const EdgeRect& editMacroName, const EdgeRect& listEvents, const EdgeRect& listMacros);

// Start-up step 14 after the shell decoded maskPath: builds the shape with the
// control rectangles of MakeControlRects (in skin) and stores it in shape.
// mask null means the image could not be loaded: the message (through ui) names the file
// and the result is false, so start-up stops (a window without size or
// outline is useless).
bool InstallWindowShape(WindowShape& shape, Ui* ui, const Texts* texts, const SkinLayout& skin, const MaskView* mask,
    const std::string& maskPath);

// "无法加载皮肤图片：" followed by the path, in the language of texts.
std::string MaskLoadFailureText(const Texts* texts, const std::string& maskPath);
