#include "core/skin/pointer.h"

#include "core/device/apply.h"
#include "core/device/profile_transfer.h"
#include "core/engine/animation.h"
#include "core/macros/macro.h"
#include "core/ports.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"

#include <limits>

int g_nHoverMain = kNoHit;
int g_nHoverColor = kNoHit;
int g_nHoverAdvanced = kNoHit;
int g_nLastHoverMain = kNoHit;
int g_nLastHoverColor = kNoHit;
int g_nLastHoverAdvanced = kNoHit;
bool g_bPressed = false;
bool g_bMenuDlgOpen = false;
int g_nEditButton = 0;
PopupPoint g_ptPopup;

namespace {

// Qt's form of the macro files' filter "All Files(*.dat)|*.dat||".
constexpr const char* kMacroFileFilter = "All Files(*.dat) (*.dat)";

void MainPageDown(PointerShell& shell, int32_t x, int32_t y)
{
    if (g_bMenuDlgOpen) {
        shell.CloseFunctionPicker();
        g_bMenuDlgOpen = false;
    }
    const int e = g_nHoverMain;
    if (e == kMainSave) {
        SaveProfile(g_strConfigPath, g_nCurConfig.load());
        shell.Invalidate(false);
    } else if (e == kMainTabAdvanced) {
        GoToPage(shell, kPageAdvanced);
    } else if (e == kMainTabColour) {
        GoToPage(shell, kPageColour);
    } else if (e == kMainImport) {
        if (ImportProfile())
            shell.Invalidate(false);
    } else if (e == kMainExport) {
        ExportProfile();
    } else if (e >= kMainButtonFunctionFirst && e <= kMainButtonFunctionLast) {
        OpenFunctionPicker(shell, e);
    } else if (e >= kMainDpiEnableFirst && e <= kMainDpiEnableLast) {
        ToggleDpiLevelEnabled(e - kMainDpiEnableFirst);
    } else if (e == kMainWheelOff || e == kMainWheelOn) {
        SetWheelStatus(e - kMainWheelOff);
    } else if (e >= kMainDpiLevelFirst && e <= kMainDpiLevelLast) {
        SelectDpiLevel(e - kMainDpiLevelFirst);
    } else if (e >= kMainDpiSliderFirst && e <= kMainDpiSliderLast) {
        const int level = (e - kMainDpiSliderFirst) / kDpiSliderSteps;
        SetDpiStep(level, (e - kMainDpiSliderFirst) - kDpiSliderSteps * level);
    } else if (e == kNoHit) {
        shell.BeginWindowDrag(x, y);
    }
}

void AdvancedPageDown(PointerShell& shell, int32_t x, int32_t y)
{
    if (g_nHoverMain == kMainTabMain) {
        GoToPage(shell, kPageMain);
        return;
    }
    if (g_nHoverMain == kMainTabColour) {
        GoToPage(shell, kPageColour);
        return;
    }
    Ui* ui = GetPorts().ui;
    switch (g_nHoverAdvanced) {
    case kAdvancedImport:
        if (ui) {
            if (auto path = ui->OpenFileDialog(kMacroFileFilter, "")) {
                LoadMacros(*path);
                shell.RefillMacroList();
                shell.Invalidate(false);
            }
        }
        break;
    case kAdvancedExport:
        if (ui) {
            if (auto path = ui->SaveFileDialog(kMacroFileFilter, "dat"))
                SaveMacros(*path);
        }
        break;
    case kAdvancedAddMacro: shell.OnAddMacro(); break;
    case kAdvancedDeleteMacro: shell.OnDeleteMacro(); break;
    case kAdvancedRecord: shell.ToggleRecording(); break;
    case kAdvancedRepeatCount: shell.OnApplyRepeatCount(); break;
    case kAdvancedRepeatMode: shell.OnToggleRepeatMode(); break;
    case kAdvancedMacroMode2: ToggleMacroMode2(); break;
    case kAdvancedDpiSpeedFirst:
    case kAdvancedDpiSpeedFirst + 1:
    case kAdvancedDpiSpeedLast: SetDpiSpeed(g_nHoverAdvanced); break;
    case kNoHit:
        if (g_nHoverMain == kNoHit)
            shell.BeginWindowDrag(x, y);
        break;
    default: break;
    }
}

void ColorPageDown(PointerShell& shell, int32_t x, int32_t y)
{
    if (g_nHoverMain == kMainTabMain) {
        GoToPage(shell, kPageMain);
    } else if (g_nHoverMain == kMainTabAdvanced) {
        GoToPage(shell, kPageAdvanced);
    } else if (g_nHoverColor >= kColourLedFirst && g_nHoverColor <= kColourLedLast) {
        SetLedStatus(g_nHoverColor);
    } else if (g_nHoverColor == kNoHit && g_nHoverMain == kNoHit) {
        shell.BeginWindowDrag(x, y);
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

void OnMouseMove(PointerShell& shell, int32_t x, int32_t y)
{
    const int page = g_nPage.load();
    g_nHoverMain = HitTest(x, y, m_rcMain, page == kPageMain ? kMainDpiSliderLast : kMainStripLast);
    g_nHoverColor = HitTest(x, y, m_rcColor, kColourHoverLast);
    g_nHoverAdvanced = HitTest(x, y, m_rcAdvanced, kAdvancedHoverLast);

    // Every table is tested whatever the page, so a hidden page's entry can
    // cause a repaint too; each change repaints at once.
    const std::pair<int*, int*> pairs[] = {{&g_nHoverMain, &g_nLastHoverMain},
                                           {&g_nHoverColor, &g_nLastHoverColor},
                                           {&g_nHoverAdvanced, &g_nLastHoverAdvanced}};
    for (const auto& [hover, last] : pairs) {
        if (*hover != *last) {
            shell.Invalidate(g_nPage.load() == kPageAdvanced);
            shell.RepaintNow();
            *last = *hover;
        }
    }
}

void OnLButtonDown(PointerShell& shell, int32_t x, int32_t y)
{
    if (g_nHoverMain != kNoHit || g_nHoverColor != kNoHit || g_nHoverAdvanced != kNoHit) {
        g_bPressed = true;
        shell.Invalidate(false);
    }
    switch (g_nPage.load()) {
    case kPageMain: MainPageDown(shell, x, y); break;
    case kPageAdvanced: AdvancedPageDown(shell, x, y); break;
    case kPageColour: ColorPageDown(shell, x, y); break;
    default: break;
    }
}

void OnLButtonUp(PointerShell& shell, int32_t, int32_t)
{
    g_bPressed = false;
    shell.Invalidate(false);
    // The entry under the pointer at release decides, whatever the press was on.
    const int e = g_nHoverMain;
    if (e == kMainCancel) {
        g_nHoverMain = kNoHit;
        // Back to the profile as the mouse holds it, keeping the current level.
        SaveDpiLevel(g_strConfigPath, PROFILE_APPLIED);
        LoadProfile(g_strConfigPath, PROFILE_APPLIED, 0);
        shell.HideToTray();
        shell.Invalidate(false);
    } else if (e == kMainApply) {
        ApplyProfile();
    } else if (e >= kMainProfileFirst && e <= kMainProfileLast) {
        g_nCurConfig.store(e - kMainProfileFirst + 1);
        LoadProfile(g_strConfigPath, e - kMainProfileFirst + 1, 0);
        shell.Invalidate(false);
    } else if (e == kMainMinimise) {
        g_nHoverMain = kNoHit;
        shell.Minimize();
    } else if (e == kMainHide) {
        g_nHoverMain = kNoHit;
        shell.HideToTray();
    } else if (e == kMainReset) {
        // The question takes the pointer away; nothing stays highlighted under it.
        g_nHoverMain = kNoHit;
        shell.Invalidate(false);
        if (shell.ConfirmReset())
            ResetToDefaults();
    }
}

void GoToPage(PointerShell& shell, int page)
{
    const int from = g_nPage.load();
    if (page == from || page < kPageMain || page > kPageColour)
        return;
    if (page == kPageAdvanced) {
        g_nPage.store(kPageAdvanced);
        shell.Invalidate(true);
        shell.CreateChildControls();
        shell.RepaintNow();
        shell.RefillMacroList();
        shell.RepaintNow();
        return;
    }
    g_nPage.store(page);
    if (page == kPageMain)
        StartBlinkThread();
    else
        StartLedPreviewThread();
    if (from == kPageAdvanced)
        shell.DestroyChildControls();
    shell.Invalidate(false);
}

void OpenFunctionPicker(PointerShell& shell, int entry)
{
    if (entry < kMainButtonFunctionFirst || entry > kMainButtonFunctionLast)
        return;
    g_nEditButton = entry;
    const int button = entry - kMainButtonFunctionFirst + 1;
    const SkinRect& r = m_rcMain[static_cast<size_t>(entry)];
    const PopupPoint origin = shell.WindowOrigin();
    // In 64 bits: a hand-edited place far out must not overflow.
    auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    g_ptPopup = {clamp32(int64_t{origin.x} + r.x), clamp32(int64_t{origin.y} + r.y + r.height)};

    // Changing the last primary-click button could leave the user without one.
    bool otherPrimary = false;
    for (int b = 1; b <= BUTTON_COUNT; ++b) {
        if (b != button && g_anButtonFunc[static_cast<size_t>(b)].load() == FUNC_PRIMARY_CLICK)
            otherPrimary = true;
    }
    if (!otherPrimary) {
        const int answer = shell.RunWarningDialog();
        // The warning took the button's release and the pointer: the label
        // is neither pressed nor under the pointer any more.
        g_bPressed = false;
        g_nHoverMain = kNoHit;
        shell.Invalidate(false);
        if (answer == IDCANCEL)
            return;
    }
    shell.OpenFunctionPickerWindow();
    g_bMenuDlgOpen = true;
}

void ResetPointerState()
{
    g_nHoverMain = g_nHoverColor = g_nHoverAdvanced = kNoHit;
    g_nLastHoverMain = g_nLastHoverColor = g_nLastHoverAdvanced = kNoHit;
    g_bPressed = false;
    g_bMenuDlgOpen = false;
    g_nEditButton = 0;
    g_ptPopup = {};
}
