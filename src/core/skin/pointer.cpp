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
    if (e == 0) {
        SaveProfile(g_strConfigPath, g_nCurConfig.load());
        shell.Invalidate(false);
    } else if (e == 10) {
        GoToPage(shell, 1);
    } else if (e == 11) {
        GoToPage(shell, 2);
    } else if (e == 14) {
        if (ImportProfile())
            shell.Invalidate(false);
    } else if (e == 15) {
        ExportProfile();
    } else if (e >= 17 && e <= 22) {
        OpenFunctionPicker(shell, e);
    } else if (e >= 27 && e <= 30) {
        ToggleDpiLevelEnabled(e - 27);
    } else if (e == 32 || e == 33) {
        SetWheelStatus(e - 32);
    } else if (e >= 41 && e <= 44) {
        SelectDpiLevel(e - 41);
    } else if (e >= 45 && e <= 64) {
        const int level = (e - 45) / 5;
        SetDpiStep(level, (e - 45) - 5 * level);
    } else if (e == kNoHit) {
        shell.BeginWindowDrag(x, y);
    }
}

void AdvancedPageDown(PointerShell& shell, int32_t x, int32_t y)
{
    if (g_nHoverMain == 9) {
        GoToPage(shell, 0);
        return;
    }
    if (g_nHoverMain == 11) {
        GoToPage(shell, 2);
        return;
    }
    Ui* ui = GetPorts().ui;
    switch (g_nHoverAdvanced) {
    case 0:
        if (ui) {
            if (auto path = ui->OpenFileDialog(kMacroFileFilter, "")) {
                LoadMacros(*path);
                shell.RefillMacroList();
                shell.Invalidate(false);
            }
        }
        break;
    case 1:
        if (ui) {
            if (auto path = ui->SaveFileDialog(kMacroFileFilter, "dat"))
                SaveMacros(*path);
        }
        break;
    case 2: shell.OnAddMacro(); break;
    case 3: shell.OnDeleteMacro(); break;
    case 4: shell.ToggleRecording(); break;
    case 5: shell.OnApplyRepeatCount(); break;
    case 6: shell.OnToggleRepeatMode(); break;
    case 7: ToggleMacroMode2(); break;
    case 8:
    case 9:
    case 10: SetDpiSpeed(g_nHoverAdvanced); break;
    case kNoHit:
        if (g_nHoverMain == kNoHit)
            shell.BeginWindowDrag(x, y);
        break;
    default: break;
    }
}

void ColorPageDown(PointerShell& shell, int32_t x, int32_t y)
{
    if (g_nHoverMain == 9) {
        GoToPage(shell, 0);
    } else if (g_nHoverMain == 10) {
        GoToPage(shell, 1);
    } else if (g_nHoverColor >= 0 && g_nHoverColor <= 3) {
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
    g_nHoverMain = HitTest(x, y, m_rcMain, page == 0 ? 64 : 16);
    g_nHoverColor = HitTest(x, y, m_rcColor, 4);
    g_nHoverAdvanced = HitTest(x, y, m_rcAdvanced, 11);

    // Every table is tested whatever the page, so a hidden page's entry can
    // cause a repaint too; each change repaints at once.
    const std::pair<int*, int*> pairs[] = {{&g_nHoverMain, &g_nLastHoverMain},
                                           {&g_nHoverColor, &g_nLastHoverColor},
                                           {&g_nHoverAdvanced, &g_nLastHoverAdvanced}};
    for (const auto& [hover, last] : pairs) {
        if (*hover != *last) {
            shell.Invalidate(g_nPage.load() == 1);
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
    case 0: MainPageDown(shell, x, y); break;
    case 1: AdvancedPageDown(shell, x, y); break;
    case 2: ColorPageDown(shell, x, y); break;
    default: break;
    }
}

void OnLButtonUp(PointerShell& shell, int32_t, int32_t)
{
    g_bPressed = false;
    shell.Invalidate(false);
    // The entry under the pointer at release decides, whatever the press was on.
    const int e = g_nHoverMain;
    if (e == 2) {
        g_nHoverMain = kNoHit;
        // Back to the profile as the mouse holds it, keeping the current level.
        SaveDpiLevel(g_strConfigPath, PROFILE_APPLIED);
        LoadProfile(g_strConfigPath, PROFILE_APPLIED, 0);
        shell.HideToTray();
        shell.Invalidate(false);
    } else if (e == 3) {
        ApplyProfile();
    } else if (e >= 4 && e <= 8) {
        g_nCurConfig.store(e - 3);
        LoadProfile(g_strConfigPath, e - 3, 0);
        shell.Invalidate(false);
    } else if (e == 12) {
        g_nHoverMain = kNoHit;
        shell.Minimize();
    } else if (e == 13) {
        g_nHoverMain = kNoHit;
        shell.HideToTray();
    } else if (e == 16) {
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
    if (page == from || page < 0 || page > 2)
        return;
    if (page == 1) {
        g_nPage.store(1);
        shell.Invalidate(true);
        shell.CreateChildControls();
        shell.RepaintNow();
        shell.RefillMacroList();
        shell.RepaintNow();
        return;
    }
    g_nPage.store(page);
    if (page == 0)
        StartBlinkThread();
    else
        StartLedPreviewThread();
    if (from == 1)
        shell.DestroyChildControls();
    shell.Invalidate(false);
}

void OpenFunctionPicker(PointerShell& shell, int entry)
{
    if (entry < 17 || entry > 22)
        return;
    g_nEditButton = entry;
    const int button = entry - 16;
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
        if (b != button && g_anButtonFunc[static_cast<size_t>(b)].load() == 1)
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
