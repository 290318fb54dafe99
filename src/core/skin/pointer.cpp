#include "core/skin/pointer.h"

#include "core/device/apply.h"
#include "core/device/profile_transfer.h"
#include "core/device/remote_command.h"
#include "core/engine/animation.h"
#include "core/files.h"
#include "core/macros/macro.h"
#include "core/ports.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/texts.h"

#include <limits>
#include <utility>

namespace {

// The macro files' filter, in Qt's form.
constexpr const char* kMacroFileFilter = KVO_TR_NOOP("FileDialog", "宏文件 (*.dat)");

using Kind = WindowCommand::Kind;

WindowCommand Repaint(bool paintRegionOnly = false)
{
    return {Kind::Repaint, paintRegionOnly};
}
WindowCommand Do(Kind kind)
{
    return {kind};
}
WindowCommand Drag(int32_t x, int32_t y)
{
    return {Kind::BeginDrag, false, x, y};
}

void Append(WindowCommands& to, const WindowCommands& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Shared by apply and factory reset. The list is positional, so its order has to follow
// ApplyParts.
ApplyParts ForApply(PointerParts& parts)
{
    return {parts.ports, parts.profile, parts.paths, parts.applied, parts.handover, parts.device,
        parts.animations.blink, parts.macros};
}

void MainPageDown(
    PointerParts& parts, PointerState& state, WindowCommands& out, int32_t x, int32_t y, PopupPoint windowOrigin)
{
    if (state.pickerOpen) {
        out.push_back(Do(Kind::ClosePicker));
        state.pickerOpen = false;
    }
    Profile& profile = parts.profile;
    const int e = state.hoverMain;
    if (e == 0) {
        SaveProfile(profile, parts.ports, parts.paths.configPath, profile.number);
        out.push_back(Repaint());
    } else if (e == 10) {
        Append(out, GoToPage(parts, state, 1));
    } else if (e == 11) {
        Append(out, GoToPage(parts, state, 2));
    } else if (e == 14) {
        state.notice = ImportProfile(profile, parts.ports);
        if (!state.notice.empty())
            out.push_back(Repaint());
    } else if (e == 15) {
        state.notice = ExportProfile(profile, parts.ports);
    } else if (e >= 17 && e <= 22) {
        Append(out, OpenFunctionPicker(state, parts.skin, profile, e, windowOrigin));
    } else if (e >= 27 && e <= 30) {
        ToggleDpiLevelEnabled(profile, e - 27);
    } else if (e == 32 || e == 33) {
        SetWheelStatus(profile, e - 32);
    } else if (e >= 41 && e <= 44) {
        SelectDpiLevel(profile, e - 41);
    } else if (e >= 45 && e <= 64) {
        SetDpiStep(profile, (e - 45) / 5, DpiStepOfSliderEntry(e));
    } else if (e == kNoHit) {
        out.push_back(Drag(x, y));
    }
}

void AdvancedPageDown(PointerParts& parts, PointerState& state, WindowCommands& out, int32_t x, int32_t y)
{
    if (state.hoverMain == 9) {
        Append(out, GoToPage(parts, state, 0));
        return;
    }
    if (state.hoverMain == 11) {
        Append(out, GoToPage(parts, state, 2));
        return;
    }
    Ui* ui = parts.ports.ui;
    switch (state.hoverAdvanced) {
    case 0:
        if (ui) {
            if (auto path = ui->OpenFileDialog(kMacroFileFilter, "")) {
                // A file that cannot be read would empty the working set,
                // which is saved at once: the table stays as it is.
                if (!ReadWholeFile(*parts.ports.files, *path)) {
                    ui->MessageBox(Translated(parts.ports.texts, KVO_TR("MacroFile", "找不到配置文件")));
                    break;
                }
                parts.macros.Load(parts.ports, *path);
                // The loaded set is the working set from now on.
                parts.macros.Save(parts.ports, parts.paths.macroFile);
                out.push_back(Do(Kind::RefillMacroList));
                out.push_back(Repaint());
            }
        }
        break;
    case 1:
        if (ui) {
            if (auto path = ui->SaveFileDialog(kMacroFileFilter, "dat"))
                parts.macros.Save(parts.ports, *path);
        }
        break;
    case 2:
        out.push_back(Do(Kind::AddMacro));
        break;
    case 3:
        out.push_back(Do(Kind::DeleteMacro));
        break;
    case 4:
        out.push_back(Do(Kind::ToggleRecording));
        break;
    case 5:
        out.push_back(Do(Kind::ApplyRepeatCount));
        break;
    case 6:
        out.push_back(Do(Kind::ToggleRepeatMode));
        break;
    case 7:
        ToggleMacroMode2(parts.profile);
        break;
    case 8:
    case 9:
    case 10:
        SetDpiSpeed(parts.profile, state.hoverAdvanced);
        break;
    case kNoHit:
        if (state.hoverMain == kNoHit)
            out.push_back(Drag(x, y));
        break;
    default:
        break;
    }
}

void ColorPageDown(PointerParts& parts, PointerState& state, WindowCommands& out, int32_t x, int32_t y)
{
    if (state.hoverMain == 9) {
        Append(out, GoToPage(parts, state, 0));
    } else if (state.hoverMain == 10) {
        Append(out, GoToPage(parts, state, 1));
    } else if (state.hoverColor >= 0 && state.hoverColor <= 3) {
        // Entry 4 can be hovered but matches no branch here, so pressing it neither acts nor
        // drags.
        SetLedStatus(parts.profile, state.hoverColor);
    } else if (state.hoverColor == kNoHit && state.hoverMain == kNoHit) {
        out.push_back(Drag(x, y));
    }
}

}  // namespace

int HitTest(int32_t x, int32_t y, std::span<const SkinRect> table, int last)
{
    // last is inclusive and is cut to the table's final index. An empty table makes end -1, so the
    // loop does not run and the result is kNoHit. Where rectangles overlap, the lowest index wins.
    const int end = std::min<int>(last, static_cast<int>(table.size()) - 1);
    for (int i = 0; i <= end; ++i) {
        if (table[static_cast<size_t>(i)].Contains(x, y))
            return i;
    }
    return kNoHit;
}

WindowCommands MoveTo(const PointerParts& parts, PointerState& state, int32_t x, int32_t y)
{
    const SkinLayout& skin = parts.skin;
    const int page = parts.animations.page.load();
    state.hoverMain = HitTest(x, y, skin.mainRects, page == 0 ? 64 : 16);
    state.hoverColor = HitTest(x, y, skin.colorRects, 4);
    state.hoverAdvanced = HitTest(x, y, skin.advancedRects, 11);

    // Every table is tested whatever the page, so a hidden page's entry can
    // cause a repaint too; each change repaints at once.
    WindowCommands out;
    const std::pair<int*, int*> pairs[] = {{&state.hoverMain, &state.lastHoverMain},
        {&state.hoverColor, &state.lastHoverColor}, {&state.hoverAdvanced, &state.lastHoverAdvanced}};
    for (const auto& [hover, last] : pairs) {
        if (*hover != *last) {
            out.push_back(Repaint(page == 1));
            out.push_back(Do(Kind::RepaintNow));
            *last = *hover;
        }
    }
    return out;
}

WindowCommands PressAt(PointerParts& parts, PointerState& state, int32_t x, int32_t y, PopupPoint windowOrigin)
{
    WindowCommands out;
    if (!state.notice.empty()) {
        state.notice.clear();
        out.push_back(Repaint());
    }
    if (state.hoverMain != kNoHit || state.hoverColor != kNoHit || state.hoverAdvanced != kNoHit) {
        state.pressed = true;
        out.push_back(Repaint());
    }
    switch (parts.animations.page.load()) {
    case 0:
        MainPageDown(parts, state, out, x, y, windowOrigin);
        break;
    case 1:
        AdvancedPageDown(parts, state, out, x, y);
        break;
    case 2:
        ColorPageDown(parts, state, out, x, y);
        break;
    default:
        break;
    }
    return out;
}

WindowCommands ReleaseAt(PointerParts& parts, PointerState& state, int32_t, int32_t)
{
    state.pressed = false;
    WindowCommands out{Repaint()};
    // The entry under the pointer at release decides, whatever the press was on.
    const int e = state.hoverMain;
    if (e == 2) {
        state.hoverMain = kNoHit;
        // Back to the profile as the mouse holds it, keeping the current level;
        // that profile becomes the one shown and saved, so a save after the
        // cancel never writes it into the section of the profile left.
        SaveDpiLevel(parts.profile, parts.ports, parts.paths.configPath, PROFILE_APPLIED);
        LoadProfile(parts.profile, parts.ports, parts.paths.configPath, PROFILE_APPLIED, 0);
        if (const auto applied = parts.applied.Get();
            applied->sent && applied->number >= 1 && applied->number <= PROFILE_COUNT)
            parts.profile.number = applied->number;
        out.push_back(Do(Kind::HideToTray));
        out.push_back(Repaint());
    } else if (e == 3) {
        if (ApplyProfile(ForApply(parts), RunClick::Ask).startBlink)
            parts.animations.StartBlinkThread(parts.handover);
    } else if (e >= 4 && e <= 8) {
        state.pendingProfile = e - 3;
        if (HasUnsavedEdits(parts)) {
            // The question takes the pointer away; nothing stays highlighted under it.
            state.hoverMain = kNoHit;
            out.push_back(Repaint());
            out.push_back(Do(Kind::AskUnsavedEdits));
        } else {
            Append(out, UnsavedEditsAnswered(parts, state, UnsavedAnswer::Discard));
        }
    } else if (e == 12) {
        state.hoverMain = kNoHit;
        out.push_back(Do(Kind::Minimize));
    } else if (e == 13) {
        state.hoverMain = kNoHit;
        out.push_back(Do(Kind::HideToTray));
    } else if (e == 16) {
        // The question takes the pointer away; nothing stays highlighted under it.
        state.hoverMain = kNoHit;
        out.push_back(Repaint());
        out.push_back(Do(Kind::AskReset));
    }
    return out;
}

WindowCommands ResetAnswered(PointerParts& parts, PointerState&, bool proceed)
{
    if (!proceed)
        return {};
    if (ResetToDefaults(ForApply(parts)).startBlink)
        parts.animations.StartBlinkThread(parts.handover);
    // The factory macros replaced the table; the list must follow while it shows.
    if (parts.animations.page.load() == 1)
        return {Do(Kind::RefillMacroList), Repaint()};
    return {};
}

bool HasUnsavedEdits(const PointerParts& parts)
{
    return HasUnsavedEdits(parts.profile, parts.ports, parts.paths.configPath);
}

bool SettleUnsavedEdits(PointerParts& parts, UnsavedAnswer answer)
{
    switch (answer) {
    case UnsavedAnswer::Save:
        return SaveProfile(parts.profile, parts.ports, parts.paths.configPath, parts.profile.number);
    case UnsavedAnswer::Discard:
        // The profile on screen is the saved one again.
        LoadProfile(parts.profile, parts.ports, parts.paths.configPath, parts.profile.number, 0);
        return true;
    case UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

WindowCommands UnsavedEditsAnswered(PointerParts& parts, PointerState& state, UnsavedAnswer answer)
{
    const int number = std::exchange(state.pendingProfile, 0);
    if (number < 1 || number > PROFILE_COUNT || !SettleUnsavedEdits(parts, answer))
        return {Repaint()};
    parts.profile.number = number;
    LoadProfile(parts.profile, parts.ports, parts.paths.configPath, number, 0);
    return {Repaint()};
}

WindowCommands GoToPage(PointerParts& parts, PointerState&, int page)
{
    Animations& animations = parts.animations;
    const int from = animations.page.load();
    // Choosing the page already shown does nothing, so its child controls are not created twice
    // and no further animation thread is started.
    if (page == from || page < 0 || page > 2)
        return {};
    if (page == 1) {
        animations.page.store(1);
        // The order matters: the controls have to exist before the list can be filled, and the
        // first RepaintNow draws the new page before that filling begins.
        return {Repaint(true), Do(Kind::CreateChildControls), Do(Kind::RepaintNow), Do(Kind::RefillMacroList),
            Do(Kind::RepaintNow)};
    }
    // The animation threads read the page, so it is stored before one is started; a thread started
    // earlier could still see the old page.
    animations.page.store(page);
    if (page == 0)
        animations.StartBlinkThread(parts.handover);
    else
        animations.StartLedPreviewThread(parts.applied);
    WindowCommands out;
    // Child controls exist only on page 1, so a switch between pages 0 and 2 has none to destroy.
    if (from == 1)
        out.push_back(Do(Kind::DestroyChildControls));
    out.push_back(Repaint());
    return out;
}

WindowCommands OpenFunctionPicker(
    PointerState& state, const SkinLayout& skin, const Profile& profile, int entry, PopupPoint windowOrigin)
{
    if (entry < 17 || entry > 22)
        return {};
    state.editEntry = entry;
    // Entry 17 is button 1 and entry 22 button 6; buttonFunctions is indexed by this number, from
    // 1.
    const int button = entry - 16;
    const SkinRect& r = skin.mainRects[static_cast<size_t>(entry)];
    // In 64 bits: a hand-edited place far out must not overflow.
    auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    // The popup goes to the entry's lower left corner: a window at (100, 50) and an entry at (20,
    // 30) with height 25 give (120, 105).
    state.popup = {clamp32(int64_t{windowOrigin.x} + r.x), clamp32(int64_t{windowOrigin.y} + r.y + r.height)};

    // Changing the last primary-click button could leave the user without one.
    bool otherPrimary = false;
    // Only the other buttons are searched. If button 1 alone has function 1, editing button 1
    // warns and editing button 2 does not. With function 1 on no button, the warning appears for
    // whichever is edited.
    for (int b = 1; b <= BUTTON_COUNT; ++b) {
        if (b != button && profile.buttonFunctions[static_cast<size_t>(b)] == 1)
            otherPrimary = true;
    }
    // pickerOpen stays as it was while the warning is up. editEntry and popup are already set, and
    // OnWarningAnswer relies on them to open the picker.
    if (!otherPrimary)
        return {Do(Kind::AskWarning)};
    state.pickerOpen = true;
    return {Do(Kind::OpenPicker)};
}

WindowCommands WarningAnswered(PointerState& state, WarningAnswer answer)
{
    // The warning took the button's release and the pointer: the label is
    // neither pressed nor under the pointer any more.
    state.pressed = false;
    state.hoverMain = kNoHit;
    if (answer == WarningAnswer::Cancel)
        return {Repaint()};
    state.pickerOpen = true;
    return {Repaint(), Do(Kind::OpenPicker)};
}
