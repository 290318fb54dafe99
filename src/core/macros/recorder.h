// Macro recording: every key message the main window sees while a recording
// runs becomes the next event of the macro, with the time since the previous
// event as that event's delay. The keyboard capture and the event list are
// the shell's; this holds the rules.
#pragma once

#include "core/macros/macro.h"

#include <cstdint>
#include <functional>
#include <string_view>

// Key messages in Windows terms, as recording and the fixed key rules see them.
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;

constexpr int MAX_RECORDED_EVENTS = 216;
constexpr int MAX_RECORDED_PRESSES = 108;
constexpr int MAX_HELD_KEYS = 9;
constexpr int MAX_RECORDED_GAP_MS = 65535;

// Recording state; window thread only.
extern bool g_bRecording;
extern int g_nRecMacro;
extern int g_nRecEventCount;
extern int g_nLastRecMsg;
extern int g_nLastRecKey;
extern uint8_t g_abyHeldKey[MAX_HELD_KEYS];
extern int g_nHeldKeyCount;
extern int g_nLastEventMs;

// Back to the start values (tests).
void ResetRecorderState();

// Milliseconds since the previous call, from the clock port's time of day:
// a day is added when midnight passed, and the result is at most 65535.
int GetEventGapMs();
// The same rule for a given time of day (0 when there is no clock).
int EventGapAt(int nowMsOfDay);

enum class RecordingChange {
    None,     // the macro list is empty
    Started,  // the shell captures the keyboard, shows "1" disabled, clears the event list
    Stopped,  // the shell releases the keyboard
};
// The record button. selection is the macro list's selection (-1 for none,
// taken as 0) and name the text of that line.
RecordingChange ToggleRecording(int macroListCount, int selection, std::u16string_view name);

// AddEventLine(m, j) of the shell: appends the event's lines to the list and
// raises g_nKeyDownCount / g_nKeyUpCount.
using AddEventLineFn = std::function<void(int m, int j)>;

enum class KeyVerdict {
    Swallow,  // the message goes no further
    Base,     // the dialog's normal handling decides
};

// The main window's filter for one message: the recording steps while a
// recording runs and the message is a key message, then the fixed key rules
// (Escape and Return key-downs and every F10 key message are swallowed).
KeyVerdict FilterMainWindowMessage(uint32_t message, uintptr_t wParam, const AddEventLineFn& addEventLine);

// The fixed key rules alone.
bool IsSwallowedByFixedKeyRules(uint32_t message, uintptr_t wParam);
