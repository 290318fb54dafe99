#include "core/window/pointer.h"

#include "core/commands/remote_command.h"
#include "core/device/apply.h"
#include "core/device/profile_transfer.h"
#include "core/files.h"
#include "core/macros/macro.h"
#include "core/ports.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/texts.h"
#include "core/window/animation.h"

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
WindowCommand AskFile(
    FileChoice choice, bool save, const char* filter, std::string defaultExt, std::string fileName = {})
{
    WindowCommand c{Kind::AskFile};
    c.file = {choice, save, filter, std::move(defaultExt), std::move(fileName)};
    return c;
}

void Append(WindowCommands& to, const WindowCommands& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

ApplyParts ForApply(PointerParts& parts)
{
    return {parts.ports, parts.profile, parts.paths, parts.applied, parts.handover, parts.device,
        parts.animations.blink, parts.macros, parts.followUp};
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
    if (e == kMainSave) {
        SaveProfile(profile, parts.ports, parts.paths.configPath, profile.number);
        out.push_back(Repaint());
    } else if (e == kMainTabAdvanced) {
        Append(out, GoToPage(parts, state, kPageAdvanced));
    } else if (e == kMainTabColour) {
        Append(out, GoToPage(parts, state, kPageColour));
    } else if (e == kMainImport) {
        out.push_back(AskFile(FileChoice::ImportProfile, false, kExchangeFileFilter, ""));
    } else if (e == kMainExport) {
        out.push_back(AskFile(
            FileChoice::ExportProfile, true, kExchangeFileFilter, "ini", ExportFileNameOf(profile, parts.ports.texts)));
    } else if (e >= kMainButtonFunctionFirst && e <= kMainButtonFunctionLast) {
        Append(out, OpenFunctionPicker(state, parts.skin, profile, e, windowOrigin));
    } else if (e >= kMainDpiEnableFirst && e <= kMainDpiEnableLast) {
        ToggleDpiLevelEnabled(profile, e - kMainDpiEnableFirst);
    } else if (e == kMainWheelOff || e == kMainWheelOn) {
        SetWheelStatus(profile, e - kMainWheelOff);
    } else if (e >= kMainDpiLevelFirst && e <= kMainDpiLevelLast) {
        SelectDpiLevel(profile, e - kMainDpiLevelFirst);
    } else if (e >= kMainDpiSliderFirst && e <= kMainDpiSliderLast) {
        SetDpiStep(profile, (e - kMainDpiSliderFirst) / kDpiSliderSteps, DpiStepOfSliderEntry(e));
    } else if (e == kNoHit) {
        out.push_back(Drag(x, y));
    }
}

void AdvancedPageDown(PointerParts& parts, PointerState& state, WindowCommands& out, int32_t x, int32_t y)
{
    if (state.hoverMain == kMainTabMain) {
        Append(out, GoToPage(parts, state, kPageMain));
        return;
    }
    if (state.hoverMain == kMainTabColour) {
        Append(out, GoToPage(parts, state, kPageColour));
        return;
    }
    switch (state.hoverAdvanced) {
    case kAdvancedImport:
        out.push_back(AskFile(FileChoice::LoadMacros, false, kMacroFileFilter, ""));
        break;
    case kAdvancedExport:
        out.push_back(AskFile(FileChoice::SaveMacros, true, kMacroFileFilter, "dat"));
        break;
    case kAdvancedAddMacro:
        out.push_back(Do(Kind::AddMacro));
        break;
    case kAdvancedDeleteMacro:
        out.push_back(Do(Kind::DeleteMacro));
        break;
    case kAdvancedRecord:
        out.push_back(Do(Kind::ToggleRecording));
        break;
    case kAdvancedRepeatCount:
        out.push_back(Do(Kind::ApplyRepeatCount));
        break;
    case kAdvancedRepeatMode:
        out.push_back(Do(Kind::ToggleRepeatMode));
        break;
    case kAdvancedMacroMode2:
        ToggleMacroMode2(parts.profile);
        break;
    case kNoHit:
        if (state.hoverMain == kNoHit)
            out.push_back(Drag(x, y));
        break;
    default:
        if (state.hoverAdvanced >= kAdvancedDpiSpeedFirst && state.hoverAdvanced <= kAdvancedDpiSpeedLast)
            SetDpiSpeed(parts.profile, state.hoverAdvanced);
        break;
    }
}

void ColorPageDown(PointerParts& parts, PointerState& state, WindowCommands& out, int32_t x, int32_t y)
{
    if (state.hoverMain == kMainTabMain) {
        Append(out, GoToPage(parts, state, kPageMain));
    } else if (state.hoverMain == kMainTabAdvanced) {
        Append(out, GoToPage(parts, state, kPageAdvanced));
    } else if (state.hoverColor >= kColourLedFirst && state.hoverColor <= kColourLedLast) {
        SetLedStatus(parts.profile, state.hoverColor - kColourLedFirst);
    } else if (state.hoverColor == kNoHit && state.hoverMain == kNoHit) {
        out.push_back(Drag(x, y));
    }
}

}  // namespace

int HitTest(int32_t x, int32_t y, std::span<const SkinRect> table, int last)
{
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
    state.hoverMain = HitTest(x, y, skin.mainRects, page == kPageMain ? kMainDpiSliderLast : kMainStripLast);
    state.hoverColor = HitTest(x, y, skin.colorRects, kColourHoverLast);
    state.hoverAdvanced = HitTest(x, y, skin.advancedRects, kAdvancedHoverLast);

    // Every table is tested whatever the page, so a hidden page's entry can
    // cause a repaint too; each change repaints at once.
    WindowCommands out;
    const std::pair<int*, int*> pairs[] = {{&state.hoverMain, &state.lastHoverMain},
        {&state.hoverColor, &state.lastHoverColor}, {&state.hoverAdvanced, &state.lastHoverAdvanced}};
    for (const auto& [hover, last] : pairs) {
        if (*hover != *last) {
            out.push_back(Repaint(page == kPageAdvanced));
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
    case kPageMain:
        MainPageDown(parts, state, out, x, y, windowOrigin);
        break;
    case kPageAdvanced:
        AdvancedPageDown(parts, state, out, x, y);
        break;
    case kPageColour:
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
    if (e == kMainCancel) {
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
    } else if (e == kMainApply) {
        ApplyProfile(ForApply(parts), RunClick::Ask);
    } else if (e >= kMainProfileFirst && e <= kMainProfileLast) {
        state.pendingProfile = e - kMainProfileFirst + 1;
        if (HasUnsavedEdits(parts)) {
            // The question takes the pointer away; nothing stays highlighted under it.
            state.hoverMain = kNoHit;
            out.push_back(Repaint());
            out.push_back(Do(Kind::AskUnsavedEdits));
        } else {
            Append(out, UnsavedEditsAnswered(parts, state, UnsavedAnswer::Discard));
        }
    } else if (e == kMainMinimise) {
        state.hoverMain = kNoHit;
        out.push_back(Do(Kind::Minimize));
    } else if (e == kMainHide) {
        state.hoverMain = kNoHit;
        out.push_back(Do(Kind::HideToTray));
    } else if (e == kMainReset) {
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
    ResetToDefaults(ForApply(parts));
    // The factory macros replaced the table; the list must follow while it shows.
    if (parts.animations.page.load() == kPageAdvanced)
        return {Do(Kind::RefillMacroList), Repaint()};
    return {};
}

WindowCommands FileChosen(
    PointerParts& parts, PointerState& state, FileChoice choice, const std::optional<std::string>& path)
{
    if (!path)
        return {};
    switch (choice) {
    case FileChoice::LoadMacros:
        // A file that cannot be read would empty the working set, which is
        // saved at once: the table stays as it is.
        if (!ReadWholeFile(*parts.ports.files, *path)) {
            if (Ui* ui = parts.ports.ui)
                ui->MessageBox(Translated(parts.ports.texts, KVO_TR("MacroFile", "找不到配置文件")));
            return {};
        }
        parts.macros.Load(parts.ports, *path);
        // The loaded set is the working set from now on.
        parts.macros.Save(parts.ports, parts.paths.macroFile);
        return {Do(Kind::RefillMacroList), Repaint()};
    case FileChoice::SaveMacros:
        parts.macros.Save(parts.ports, *path);
        return {};
    case FileChoice::ImportProfile:
        state.notice = ImportExportedProfile(parts.profile, parts.ports, *path);
        return {Repaint()};
    case FileChoice::ExportProfile:
        state.notice = ExportProfileTo(parts.profile, parts.ports, *path);
        return {Repaint()};
    }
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
    if (page == from || page < kPageMain || page > kPageColour)
        return {};
    if (page == kPageAdvanced) {
        animations.page.store(kPageAdvanced);
        return {Repaint(true), Do(Kind::CreateChildControls), Do(Kind::RepaintNow), Do(Kind::RefillMacroList),
            Do(Kind::RepaintNow)};
    }
    animations.page.store(page);
    if (page == kPageMain)
        animations.StartBlink(parts.handover);
    else
        animations.StartLedPreview(parts.applied);
    WindowCommands out;
    if (from == kPageAdvanced)
        out.push_back(Do(Kind::DestroyChildControls));
    out.push_back(Repaint());
    return out;
}

WindowCommands OpenFunctionPicker(
    PointerState& state, const SkinLayout& skin, const Profile& profile, int entry, PopupPoint windowOrigin)
{
    if (entry < kMainButtonFunctionFirst || entry > kMainButtonFunctionLast)
        return {};
    state.editEntry = entry;
    const int button = entry - kMainButtonFunctionFirst + 1;
    const SkinRect& r = skin.mainRects[static_cast<size_t>(entry)];
    // In 64 bits: a hand-edited place far out must not overflow.
    auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    state.popup = {clamp32(int64_t{windowOrigin.x} + r.x), clamp32(int64_t{windowOrigin.y} + r.y + r.height)};

    // Changing the last primary-click button could leave the user without one.
    bool otherPrimary = false;
    for (int b = 1; b <= BUTTON_COUNT; ++b) {
        if (b != button && profile.buttonFunctions[static_cast<size_t>(b)] == FUNC_PRIMARY_CLICK)
            otherPrimary = true;
    }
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
