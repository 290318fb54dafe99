// The skin's four INI files as a user may edit them (the input holds them in
// turn, between lines of "====="): they load without a crash or a read
// outside a table, and what was read can be hit-tested, painted and cut into
// the window's outline.
#include "core/window/animation.h"
#include "core/window/paint_plan.h"
#include "core/window/pointer.h"
#include "core/window/skin_files.h"
#include "core/window/window_shape.h"
#include "fuzz_support.h"

#include <climits>
#include <string>
#include <vector>

namespace {

constexpr const char* kSkinDir = "/fuzz/skins";

TextSize Measure(const std::string& utf8)
{
    return {static_cast<int32_t>(utf8.size() * 7), 14};
}

template <size_t N> void HitEverywhere(const std::array<SkinRect, N>& table)
{
    const int32_t points[] = {INT32_MIN, -1, 0, 1, 100, 399, 799, INT32_MAX};
    for (const int32_t x : points)
        for (const int32_t y : points) {
            const int hit = HitTest(x, y, table, static_cast<int>(N) - 1);
            if (hit != kNoHit
                && (hit < 0 || hit >= static_cast<int>(N) || !table[static_cast<size_t>(hit)].Contains(x, y)))
                fuzz::Fail("a hit outside the table or outside its rectangle");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string_view> parts
        = fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::MemoryFiles files;
    const char* names[] = {kSkinMainIni, kSkinColorIni, kSkinAdvanceIni, kSkinWarningIni};
    for (size_t i = 0; i < std::size(names) && i < parts.size(); ++i)
        files.files[std::string(kSkinDir) + names[i]] = std::string(parts[i]);
    const Ports ports{.files = &files};

    SkinLayout skin;
    if (!LoadSkinLayout(skin, ports, kSkinDir))
        return 0;
    MakeControlRects(skin);
    LoadWarningLayout(skin, ports, kSkinDir);
    HitEverywhere(skin.mainRects);
    HitEverywhere(skin.colorRects);
    HitEverywhere(skin.advancedRects);
    HitEverywhere(skin.warningRects);

    for (const int page : {kPageMain, kPageAdvanced, kPageColour}) {
        PaintState state;
        state.page = page;
        state.hoverMain = state.hoverColor = state.hoverAdvanced = size % 81;
        state.driverRunning = false;
        state.runButton = 1 + static_cast<int>(size % 6);
        state.blinkOn = true;
        (void)BuildPaintPlan(skin, state, Measure);
    }
    for (const std::string& label : skin.mainLabels)
        (void)ElideText(label, skin.mainRects[kMainStatus].width, Measure);

    // A small mask that is window everywhere, cut by the control places.
    std::vector<uint32_t> pixels(32 * 24, 0xFF000000u);
    const MaskView mask{32, 24, pixels.data(), 32};
    const WindowShape shape = BuildWindowShape(mask, skin.macroNameEdit, skin.eventList, skin.macroList);
    if (shape.window.Bounds() != SkinRect{0, 0, 32, 24})
        fuzz::Fail("the outline of a full mask is not the whole mask");
    return 0;
}
