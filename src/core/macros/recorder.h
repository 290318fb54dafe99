// Macro recording: every key message the main window sees while a recording
// runs becomes the next event of the macro, with the time since the previous
// event as that event's delay. The keyboard capture and the event list are
// the shell's; this holds the rules.
#pragma once

#include "core/macros/macro.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

class Clock;

// Key messages in Windows terms, as recording and the fixed key rules see them.
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;

constexpr int MAX_RECORDED_EVENTS = 216;
constexpr int MAX_RECORDED_PRESSES = 108;
constexpr int MAX_HELD_KEYS = 9;
constexpr int MAX_RECORDED_GAP_MS = 65535;

struct MacroEditState;

// Recording state; window thread only.
struct MacroRecorder {
    bool recording = false;
    int macro = 0;       // the macro being recorded
    int eventCount = 0;  // events recorded so far
    // The last key message seen, so that a repeated press is recorded once.
    int lastMessage = 0;
    int lastKey = 0;
    // Keys pressed and not yet released, in the order pressed.
    std::array<uint8_t, MAX_HELD_KEYS> heldKeys{};
    int heldKeyCount = 0;
    int lastEventMs = 0;  // time of day of the previous event
    // Recording without the keyboard grab (a Wayland session, or another
    // client holds the grab): only keys typed into the program's own windows
    // arrive, and the status line says so.
    bool windowKeysOnly = false;
};

// Milliseconds since the previous call, from the clock port's time of day:
// a day is added when midnight passed, and the result is at most 65535.
int GetEventGapMs(MacroRecorder& recorder, Clock* clock);
// The same rule for a given time of day (0 when there is no clock).
int EventGapAt(MacroRecorder& recorder, int nowMsOfDay);

enum class RecordingChange {
    None,     // the macro list is empty
    Started,  // the shell captures the keyboard, shows "1" disabled, clears the event list
    Stopped,  // the shell releases the keyboard
};
// The record button. selection is the macro list's selection (-1 for none,
// taken as 0) and name the text of that line.
RecordingChange ToggleRecording(MacroRecorder& recorder, MacroTable& macros, MacroEditState& edit, int macroListCount,
    int selection, std::u16string_view name);

// AddEventLine(m, j) of the shell: appends the event's lines to the list and
// raises the editor's keyDownCount / keyUpCount.
using AddEventLineFn = std::function<void(int m, int j)>;

enum class KeyVerdict {
    Swallow,  // the message goes no further
    Base,     // the dialog's normal handling decides
};

// The main window's filter for one message: the recording steps while a
// recording runs and the message is a key message (the gaps timed by clock), then the fixed key rules
// (Escape and Return key-downs and every F10 key message are swallowed).
KeyVerdict FilterMainWindowMessage(MacroRecorder& recorder, Clock* clock, MacroTable& macros,
    const MacroEditState& edit, uint32_t message, uintptr_t wParam, const AddEventLineFn& addEventLine);

// The fixed key rules alone.
bool IsSwallowedByFixedKeyRules(uint32_t message, uintptr_t wParam);
