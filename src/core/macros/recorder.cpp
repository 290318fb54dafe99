#include "core/macros/recorder.h"

#include "core/macros/macro_edit.h"
#include "core/macros/virtual_keys.h"
#include "core/ports.h"

#include <algorithm>
#include <cstring>

bool g_bRecording = false;
int g_nRecMacro = 0;
int g_nRecEventCount = 0;
int g_nLastRecMsg = 0;
int g_nLastRecKey = 0;
uint8_t g_abyHeldKey[MAX_HELD_KEYS] = {};
int g_nHeldKeyCount = 0;
int g_nLastEventMs = 0;

namespace {

constexpr int kDayMs = 86400000;

bool IsKeyMessage(uint32_t m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }
bool IsKeyDown(uint32_t m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN; }

enum class RecordStep { ToFixedRules, ReturnBase };

// The recording steps for one key message while a recording runs.
RecordStep RecordKeyMessage(uint32_t message, uintptr_t wParam, const AddEventLineFn& addEventLine) {
    const int m = g_nRecMacro;
    const int c = g_nRecEventCount;
    const auto key = static_cast<uint8_t>(wParam & 0xFF);
    const bool duplicate =
        static_cast<int>(message) == g_nLastRecMsg && static_cast<int>(wParam) == g_nLastRecKey;
    // A bad macro index would write outside the table.
    if (!duplicate && c < MAX_RECORDED_EVENTS && m >= 0 && m < MAX_MACROS) {
        if (IsKeyDown(message) && g_nKeyDownCount >= MAX_RECORDED_PRESSES) return RecordStep::ReturnBase;
        // The key byte goes into the slot before the press or release is
        // looked at, so a release without its press (or a press that does not
        // fit) leaves its key behind the last event, as the Windows program's
        // files show; the next event overwrites it.
        {
            std::lock_guard lock(g_macroTableLock);
            g_aMacro[m].aEvent[c].byKey = key;
        }
        uint8_t action;
        if (IsKeyDown(message)) {
            // A tenth held key does not fit: its press is not recorded, and
            // its release then finds no press either.
            if (g_nHeldKeyCount >= MAX_HELD_KEYS) {
                g_nLastRecMsg = static_cast<int>(message);
                g_nLastRecKey = static_cast<int>(wParam);
                return RecordStep::ToFixedRules;
            }
            action = MACRO_ACTION_PRESS;
            g_abyHeldKey[g_nHeldKeyCount++] = key;
        } else {
            int j = 0;
            while (j < g_nHeldKeyCount && g_abyHeldKey[j] != key) ++j;
            if (j == g_nHeldKeyCount) return RecordStep::ReturnBase;
            // Bytes j + 1 to 8 move down one place; byte 8 keeps its value.
            std::memmove(g_abyHeldKey + j, g_abyHeldKey + j + 1, static_cast<size_t>(MAX_HELD_KEYS - 1 - j));
            --g_nHeldKeyCount;
            action = MACRO_ACTION_RELEASE;
        }
        int gap = GetEventGapMs();
        {
            std::lock_guard lock(g_macroTableLock);
            MacroRecord& r = g_aMacro[m];
            r.aEvent[c].byAction = action;
            if (c > 0) {
                r.awDelay[c - 1] = static_cast<uint16_t>(gap);
                r.awDelay[c] = DEFAULT_EVENT_DELAY;
            }
        }
        if (addEventLine) addEventLine(m, c);
        g_nRecEventCount = c + 1;
    }
    g_nLastRecMsg = static_cast<int>(message);
    g_nLastRecKey = static_cast<int>(wParam);
    return RecordStep::ToFixedRules;
}

}  // namespace

void ResetRecorderState() {
    g_bRecording = false;
    g_nRecMacro = 0;
    g_nRecEventCount = 0;
    g_nLastRecMsg = 0;
    g_nLastRecKey = 0;
    std::memset(g_abyHeldKey, 0, sizeof g_abyHeldKey);
    g_nHeldKeyCount = 0;
    g_nLastEventMs = 0;
}

int EventGapAt(int nowMsOfDay) {
    int gap = nowMsOfDay - g_nLastEventMs;
    g_nLastEventMs = nowMsOfDay;
    if (gap < 0) gap += kDayMs;
    return std::min(gap, MAX_RECORDED_GAP_MS);
}

int GetEventGapMs() {
    Clock* clock = GetPorts().clock;
    if (!clock) return 0;
    // Any clock value is folded into one day, so the subtraction cannot overflow.
    long long ms = clock->MillisecondsOfDay() % kDayMs;
    if (ms < 0) ms += kDayMs;
    return EventGapAt(static_cast<int>(ms));
}

RecordingChange ToggleRecording(int macroListCount, int selection, std::u16string_view name) {
    if (macroListCount <= 0) return RecordingChange::None;
    g_bRecording = !g_bRecording;
    int k = selection < 0 ? 0 : selection;
    if (g_bRecording) {
        std::memset(g_abyHeldKey, 0, sizeof g_abyHeldKey);
        g_nHeldKeyCount = 0;
        g_nRecMacro = k;
        g_nKeyDownCount = 0;
        g_nKeyUpCount = 0;
        g_nRecEventCount = 0;
        ResetMacroForRecording(k, name);
        g_nCurMacro = k;
        return RecordingChange::Started;
    }
    if (g_nRecMacro >= 0 && g_nRecMacro < MAX_MACROS) {
        std::lock_guard lock(g_macroTableLock);
        g_aMacro[g_nRecMacro].byEventCount = static_cast<uint8_t>(g_nRecEventCount);
    }
    return RecordingChange::Stopped;
}

bool IsSwallowedByFixedKeyRules(uint32_t message, uintptr_t wParam) {
    if (message == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN)) return true;
    return IsKeyMessage(message) && wParam == VK_F10;
}

KeyVerdict FilterMainWindowMessage(uint32_t message, uintptr_t wParam, const AddEventLineFn& addEventLine) {
    if (g_bRecording && IsKeyMessage(message)) {
        if (RecordKeyMessage(message, wParam, addEventLine) == RecordStep::ReturnBase) return KeyVerdict::Base;
    }
    return IsSwallowedByFixedKeyRules(message, wParam) ? KeyVerdict::Swallow : KeyVerdict::Base;
}
