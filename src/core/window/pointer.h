// The pointer work of the main window: which skin entry is under the pointer,
// the hover and pressed state that painting shows, the three page tables of
// actions on button down and up, and the page switch. The core decides and
// returns what only a window can do (repaint, child controls, drag, minimise,
// hide, the picker, the questions and the file dialogs) as a list of
// commands, which the window carries out in order; the answer to a question
// or a dialog goes to the rule's continuation, whose commands run in its
// place.
#pragma once

#include "core/window/picker.h"
#include "core/window/skin_files.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct Ports;

class Animations;
class ApplyFollowUp;
class AppliedProfileStore;
class MacroTable;
class MouseConnection;
struct DriverHandover;
struct Profile;
struct ProgramPaths;

struct PopupPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PopupPoint&) const = default;
};

// The window's pointer, page and picker state, owned by the main window and
// touched only by its thread (the page itself, which the animations
// read, is Animations::page in core/window/animation.h).
struct PointerState {
    int hoverMain = kNoHit;
    int hoverColor = kNoHit;
    int hoverAdvanced = kNoHit;
    // The hovers as of the last repaint request.
    int lastHoverMain = kNoHit;
    int lastHoverColor = kNoHit;
    int lastHoverAdvanced = kNoHit;
    bool pressed = false;
    bool pickerOpen = false;
    int editEntry = 0;  // main entry 17 to 22 whose function the picker chooses
    PopupPoint popup;   // screen place of the picker and the warning
    // The profile (1 to 5) chosen while edits were unsaved, loaded once the
    // question about them is answered.
    int pendingProfile = 0;
    // The status line's word on the last import or export, until the next press.
    std::string notice;
};

// The files the window's file dialogs choose.
enum class FileChoice {
    LoadMacros,     // a macro file to load as the working set
    SaveMacros,     // where to save a copy of the macros
    ImportProfile,  // an exported profile to show
    ExportProfile,  // where to export the profile shown
};

// A file dialog the window shows: an open dialog, or a save dialog offering
// fileName. filter is Qt-style ("宏文件 (*.dat)"), a source text of the
// "FileDialog" context that the shell translates; defaultExt is added to a
// name typed without one.
struct FileRequest {
    FileChoice choice = FileChoice::LoadMacros;
    bool save = false;
    std::string filter;
    std::string defaultExt;
    std::string fileName;
    bool operator==(const FileRequest&) const = default;
};

// One thing the window does for the pointer work.
struct WindowCommand {
    enum class Kind {
        // Queue a repaint of the whole window (or, with paintRegionOnly on the
        // advanced page, of the paint region that leaves the child controls alone).
        Repaint,
        // Paint what is invalid now, before going on.
        RepaintNow,
        // Move the window with the pointer from (x, y) until the button is released.
        BeginDrag,
        Minimize,
        HideToTray,
        // The advanced page's four child controls, created in the order repeat
        // edit, name edit, macro list, event list and destroyed in the same order.
        CreateChildControls,
        DestroyChildControls,
        // Fill the macro list from the macro table.
        RefillMacroList,
        // The function picker for PointerState::editEntry at PointerState::popup.
        OpenPicker,
        ClosePicker,
        // The warning before the last primary-click button changes; the answer
        // goes to WarningAnswered.
        AskWarning,
        // The question before the factory reset overwrites every profile and
        // the macro file; the answer goes to ResetAnswered.
        AskReset,
        // The question before another profile replaces edits nobody saved;
        // the answer goes to UnsavedEditsAnswered.
        AskUnsavedEdits,
        // The file dialog of WindowCommand::file; the path chosen (or none on
        // cancel) goes to FileChosen.
        AskFile,
        // The advanced page's editing commands, which read the child controls.
        AddMacro,
        DeleteMacro,
        ApplyRepeatCount,
        ToggleRepeatMode,
        ToggleRecording,
    };
    Kind kind;
    bool paintRegionOnly = false;  // Repaint
    int32_t x = 0;                 // BeginDrag
    int32_t y = 0;
    FileRequest file{};  // AskFile
    bool operator==(const WindowCommand&) const = default;
};
using WindowCommands = std::vector<WindowCommand>;

// The first entry 0..last of table whose rectangle holds (x, y), or kNoHit.
int HitTest(int32_t x, int32_t y, std::span<const SkinRect> table, int last);

// The parts of the program the pointer rules read and change besides their
// own state; the window fills it from its Program.
struct PointerParts {
    const Ports& ports;
    const SkinLayout& skin;
    MouseConnection& device;
    Animations& animations;
    // The edited profile and where it is saved; the applied copy and the
    // driver hand-over, which apply and the animations need.
    Profile& profile;
    const ProgramPaths& paths;
    AppliedProfileStore& applied;
    DriverHandover& handover;
    MacroTable& macros;
    // Told after each apply (the run prompt's blink, the views).
    ApplyFollowUp* followUp = nullptr;
};

// The window's pointer handlers (client coordinates = skin coordinates), hit
// testing the entries of the skin. windowOrigin is the top-left corner of the
// window on the screen, from which the picker's place is reckoned.
WindowCommands MoveTo(const PointerParts& parts, PointerState& state, int32_t x, int32_t y);
WindowCommands PressAt(PointerParts& parts, PointerState& state, int32_t x, int32_t y, PopupPoint windowOrigin);
WindowCommands ReleaseAt(PointerParts& parts, PointerState& state, int32_t x, int32_t y);

// Switches to page 0, 1 or 2 with its child controls and animation.
WindowCommands GoToPage(PointerParts& parts, PointerState& state, int page);
// Main entries 17 to 22: the warning when needed (the edited button is the
// last primary click of profile), then the picker under the entry's place in
// skin.
WindowCommands OpenFunctionPicker(
    PointerState& state, const SkinLayout& skin, const Profile& profile, int entry, PopupPoint windowOrigin);
// The rest of OpenFunctionPicker once the warning answered (Continue, Cancel or None).
WindowCommands WarningAnswered(PointerState& state, WarningAnswer answer);
// The rest of the reset entry once the question answered: true resets.
WindowCommands ResetAnswered(PointerParts& parts, PointerState& state, bool proceed);
// The rest of an import or export entry once its file dialog answered: path
// is the file chosen, none when the dialog was cancelled (nothing changes).
WindowCommands FileChosen(
    PointerParts& parts, PointerState& state, FileChoice choice, const std::optional<std::string>& path);

// The answers to the question about edits nobody saved.
enum class UnsavedAnswer {
    Save,
    Discard,
    Cancel
};
// True when the profile on screen holds edits that are not in config.ini.
bool HasUnsavedEdits(const PointerParts& parts);
// Carries out an answer: Save writes the profile into its section, Discard
// loads it back from there. True when the edits are gone now (saved or
// discarded); false on Cancel or when the save failed (the failure was shown).
bool SettleUnsavedEdits(PointerParts& parts, UnsavedAnswer answer);
// The rest of a profile choice once the question answered: the chosen
// profile is loaded unless the edits had to stay.
WindowCommands UnsavedEditsAnswered(PointerParts& parts, PointerState& state, UnsavedAnswer answer);
