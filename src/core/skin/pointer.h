// The pointer work of the main window: which skin entry is under the pointer,
// the hover and pressed state that painting shows, the three page tables of
// actions on button down and up, and the page switch. The core decides; what
// only a window can do (repaint, child controls, drag, minimise, hide, the
// picker and the warning) goes to the shell through PointerShell.
#pragma once

#include "core/skin/skin_files.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

// UI state, touched only by the window's thread (the page itself, which the
// animation threads read, is g_nPage in core/engine/animation.h).
extern int g_nHoverMain;
extern int g_nHoverColor;
extern int g_nHoverAdvanced;
extern int g_nLastHoverMain;
extern int g_nLastHoverColor;
extern int g_nLastHoverAdvanced;
extern bool g_bPressed;
extern bool g_bMenuDlgOpen;
extern int g_nEditButton;  // main entry 17 to 22 whose function the picker chooses
struct PopupPoint {
    int32_t x = 0;
    int32_t y = 0;
};
extern PopupPoint g_ptPopup;

// Results of the warning dialog.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// What the shell does for the pointer work.
class PointerShell {
public:
    virtual ~PointerShell() = default;
    // Queue a repaint of the whole window (or, on the advanced page, of the
    // paint region that leaves the child controls alone).
    virtual void Invalidate(bool paintRegionOnly) = 0;
    // Paint what is invalid now, before returning.
    virtual void RepaintNow() = 0;
    // Move the window with the pointer until the button is released.
    virtual void BeginWindowDrag(int32_t x, int32_t y) = 0;
    virtual void Minimize() = 0;
    virtual void HideToTray() = 0;
    // The advanced page's four child controls, created in the order repeat
    // edit, name edit, macro list, event list and destroyed in the same order.
    virtual void CreateChildControls() = 0;
    virtual void DestroyChildControls() = 0;
    // Fill the macro list from the macro table.
    virtual void RefillMacroList() = 0;
    // Top-left corner of the window on the screen.
    virtual PopupPoint WindowOrigin() = 0;
    // The function picker: closed when open; opened for g_nEditButton at g_ptPopup.
    virtual void CloseFunctionPicker() = 0;
    virtual void OpenFunctionPickerWindow() = 0;
    // The warning before the last primary-click button changes: IDOK, IDCANCEL or another value.
    virtual int RunWarningDialog() = 0;
    // The question before the factory reset overwrites every profile and the
    // macro file: true to go on.
    virtual bool ConfirmReset() = 0;
    // The advanced page's editing commands, which read the child controls.
    virtual void OnAddMacro() = 0;
    virtual void OnDeleteMacro() = 0;
    virtual void OnApplyRepeatCount() = 0;
    virtual void OnToggleRepeatMode() = 0;
    virtual void ToggleRecording() = 0;
};

// The first entry 0..last of table whose rectangle holds (x, y), or kNoHit.
int HitTest(int32_t x, int32_t y, std::span<const SkinRect> table, int last);

// The window's pointer handlers (client coordinates = skin coordinates).
void OnMouseMove(PointerShell& shell, int32_t x, int32_t y);
void OnLButtonDown(PointerShell& shell, int32_t x, int32_t y);
void OnLButtonUp(PointerShell& shell, int32_t x, int32_t y);

// Switches to page 0, 1 or 2 with its child controls and animation thread.
void GoToPage(PointerShell& shell, int page);
// Main entries 17 to 22: the warning when needed, then the picker.
void OpenFunctionPicker(PointerShell& shell, int entry);

// Back to the start values, for tests.
void ResetPointerState();
