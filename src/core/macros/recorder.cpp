#include "core/macros/recorder.h"

#include "core/macros/macro_edit.h"
#include "core/macros/virtual_keys.h"
#include "core/ports.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kDayMs = 86400000;

bool IsKeyMessage(uint32_t m)
{
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}
bool IsKeyDown(uint32_t m)
{
    return m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
}

enum class RecordStep {
    ToFixedRules,
    ReturnBase
};

// The recording steps for one key message while a recording runs.
RecordStep RecordKeyMessage(MacroRecorder& recorder, Clock* clock, MacroTable& macros, const MacroEditState& edit,
    uint32_t message, uintptr_t wParam, const AddEventLineFn& addEventLine)
{
    const int m = recorder.macro;
    const int c = recorder.eventCount;
    const auto key = static_cast<uint8_t>(wParam & 0xFF);
    const bool duplicate
        = static_cast<int>(message) == recorder.lastMessage && static_cast<int>(wParam) == recorder.lastKey;
    // A bad macro index would write outside the table.
    if (!duplicate && c < MAX_RECORDED_EVENTS && m >= 0 && m < MAX_MACROS) {
        if (IsKeyDown(message) && edit.keyDownCount >= MAX_RECORDED_PRESSES)
            return RecordStep::ReturnBase;
        // The key byte goes into the slot before the press or release is
        // looked at, so a release without its press (or a press that does not
        // fit) leaves its key behind the last event, as the Windows program's
        // files show; the next event overwrites it.
        macros.SetEventKey(m, c, key);
        uint8_t action;
        if (IsKeyDown(message)) {
            // A tenth held key does not fit: its press is not recorded, and
            // its release then finds no press either.
            if (recorder.heldKeyCount >= MAX_HELD_KEYS) {
                recorder.lastMessage = static_cast<int>(message);
                recorder.lastKey = static_cast<int>(wParam);
                return RecordStep::ToFixedRules;
            }
            action = MACRO_ACTION_PRESS;
            recorder.heldKeys[static_cast<size_t>(recorder.heldKeyCount++)] = key;
        } else {
            int j = 0;
            while (j < recorder.heldKeyCount && recorder.heldKeys[static_cast<size_t>(j)] != key)
                ++j;
            if (j == recorder.heldKeyCount)
                return RecordStep::ReturnBase;
            // Bytes j + 1 to 8 move down one place; byte 8 keeps its value.
            uint8_t* held = recorder.heldKeys.data();
            std::memmove(held + j, held + j + 1, static_cast<size_t>(MAX_HELD_KEYS - 1 - j));
            --recorder.heldKeyCount;
            action = MACRO_ACTION_RELEASE;
        }
        int gap = GetEventGapMs(recorder, clock);
        macros.SetRecordedAction(m, c, action, static_cast<uint16_t>(gap));
        if (addEventLine)
            addEventLine(m, c);
        recorder.eventCount = c + 1;
    }
    recorder.lastMessage = static_cast<int>(message);
    recorder.lastKey = static_cast<int>(wParam);
    return RecordStep::ToFixedRules;
}

}  // namespace

int EventGapAt(MacroRecorder& recorder, int nowMsOfDay)
{
    int gap = nowMsOfDay - recorder.lastEventMs;
    recorder.lastEventMs = nowMsOfDay;
    if (gap < 0)
        gap += kDayMs;
    return std::min(gap, MAX_RECORDED_GAP_MS);
}

int GetEventGapMs(MacroRecorder& recorder, Clock* clock)
{
    if (!clock)
        return 0;
    // Any clock value is folded into one day, so the subtraction cannot overflow.
    long long ms = clock->MillisecondsOfDay() % kDayMs;
    if (ms < 0)
        ms += kDayMs;
    return EventGapAt(recorder, static_cast<int>(ms));
}

RecordingChange ToggleRecording(MacroRecorder& recorder, MacroTable& macros, MacroEditState& edit, int macroListCount,
    int selection, std::u16string_view name)
{
    if (macroListCount <= 0)
        return RecordingChange::None;
    recorder.recording = !recorder.recording;
    int k = selection < 0 ? 0 : selection;
    if (recorder.recording) {
        recorder.heldKeys.fill(0);
        recorder.heldKeyCount = 0;
        recorder.macro = k;
        edit.keyDownCount = 0;
        edit.keyUpCount = 0;
        recorder.eventCount = 0;
        macros.ResetForRecording(k, name);
        macros.SetCurrent(k);
        return RecordingChange::Started;
    }
    macros.SetEventCount(recorder.macro, recorder.eventCount);
    return RecordingChange::Stopped;
}

bool IsSwallowedByFixedKeyRules(uint32_t message, uintptr_t wParam)
{
    if (message == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN))
        return true;
    return IsKeyMessage(message) && wParam == VK_F10;
}

KeyVerdict FilterMainWindowMessage(MacroRecorder& recorder, Clock* clock, MacroTable& macros,
    const MacroEditState& edit, uint32_t message, uintptr_t wParam, const AddEventLineFn& addEventLine)
{
    if (recorder.recording && IsKeyMessage(message)) {
        if (RecordKeyMessage(recorder, clock, macros, edit, message, wParam, addEventLine) == RecordStep::ReturnBase)
            return KeyVerdict::Base;
    }
    return IsSwallowedByFixedKeyRules(message, wParam) ? KeyVerdict::Swallow : KeyVerdict::Base;
}
