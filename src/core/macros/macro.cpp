#include "core/macros/macro.h"

#include "core/macros/macro_edit.h"
#include "core/macros/recorder.h"

#include <algorithm>
#include <cstring>

MacroRecord g_aMacro[MAX_MACROS] = {};
std::atomic<int16_t> g_nMacroCount{0};
std::atomic<int> g_nCurMacro{0};
const MacroRecord g_blankMacro = {};
std::mutex g_macroTableLock;

namespace {

bool ValidMacro(int m) { return m >= 0 && m < MAX_MACROS; }

std::u16string_view NameOf(const MacroRecord& r) {
    size_t n = 0;
    while (n < MACRO_NAME_UNITS && r.szName[n] != 0) ++n;
    return {r.szName, n};
}

void WriteName(MacroRecord& r, std::u16string_view name) {
    std::u16string fitted = FitMacroName(name);
    std::memset(r.szName, 0, sizeof r.szName);
    std::copy(fitted.begin(), fitted.end(), r.szName);
}

}  // namespace

void ResetMacroState() {
    std::lock_guard lock(g_macroTableLock);
    std::memset(g_aMacro, 0, sizeof g_aMacro);
    g_nMacroCount = 0;
    g_nCurMacro = 0;
    ResetMacroEditState();
    ResetRecorderState();
}

MacroRecord CopyMacro(int m) {
    if (!ValidMacro(m)) return g_blankMacro;
    std::lock_guard lock(g_macroTableLock);
    return g_aMacro[m];
}

bool ReadMacroEvent(int m, int k, MacroEvent* event, uint16_t* delay) {
    if (!ValidMacro(m) || k < 0 || k >= MACRO_EVENT_SLOTS) return false;
    std::lock_guard lock(g_macroTableLock);
    if (event) *event = g_aMacro[m].aEvent[k];
    if (delay) *delay = g_aMacro[m].awDelay[k];
    return true;
}

// ---------------------------------------------------------------- names

std::u16string GetMacroName(int m) {
    if (!ValidMacro(m)) return {};
    std::lock_guard lock(g_macroTableLock);
    return std::u16string(NameOf(g_aMacro[m]));
}

std::string GetMacroNameUtf8(int m) { return Utf16ToUtf8(GetMacroName(m)); }

std::u16string FitMacroName(std::u16string_view name) {
    size_t nul = name.find(u'\0');
    if (nul != std::u16string_view::npos) name = name.substr(0, nul);
    size_t n = std::min<size_t>(name.size(), MACRO_NAME_MAX_CHARS);
    // Cutting between the halves of a pair would leave a lone surrogate.
    if (n < name.size() && n > 0 && IsHighSurrogate(name[n - 1]) && IsLowSurrogate(name[n])) --n;
    return std::u16string(name.substr(0, n));
}

// ---------------------------------------------------------------- operations

int FindMacroByName(std::u16string_view name) {
    size_t nul = name.find(u'\0');
    if (nul != std::u16string_view::npos) name = name.substr(0, nul);
    int count = std::clamp<int>(g_nMacroCount.load(), 0, MAX_MACROS);
    for (int i = 0; i < count; ++i) {
        if (NameOf(g_aMacro[i]) == name) return i;
    }
    return g_nMacroCount.load();
}

std::optional<AddMacroResult> AddMacro(std::u16string_view name) {
    std::u16string fitted = FitMacroName(name);
    if (g_nMacroCount >= MAX_MACROS || fitted.empty()) return std::nullopt;
    int i = FindMacroByName(fitted);
    g_nCurMacro = i;
    if (i != g_nMacroCount) return AddMacroResult{i, false};
    {
        std::lock_guard lock(g_macroTableLock);
        WriteName(g_aMacro[i], fitted);
    }
    ++g_nMacroCount;
    return AddMacroResult{i, true};
}

void DeleteMacro(int j) {
    int count = g_nMacroCount;
    if (j < 0 || j >= count || count > MAX_MACROS) return;
    std::lock_guard lock(g_macroTableLock);
    for (int i = j; i + 1 < count; ++i) g_aMacro[i] = g_aMacro[i + 1];
    MacroRecord& last = g_aMacro[count - 1];
    last.byRepeatMode = 0;
    SetMacroRepeatCountBytes(last, 1);
    last.byEventCount = 0;
    g_nMacroCount = static_cast<int16_t>(std::max(count - 1, 0));
}

bool InsertMacroEvent(int m, int pos, uint8_t key, uint8_t action) {
    if (!ValidMacro(m)) return false;
    std::lock_guard lock(g_macroTableLock);
    MacroRecord& r = g_aMacro[m];
    int count = r.byEventCount;
    if (count + 1 > MACRO_INSERT_LIMIT || pos < 0 || pos > count) return false;
    for (int k = count; k > pos; --k) {
        r.aEvent[k] = r.aEvent[k - 1];
        r.awDelay[k] = r.awDelay[k - 1];
    }
    r.aEvent[pos] = MacroEvent{key, action};
    r.awDelay[pos] = DEFAULT_EVENT_DELAY;
    r.byEventCount = static_cast<uint8_t>(count + 1);
    return true;
}

void DeleteMacroEvent(int m, int k) {
    if (!ValidMacro(m)) return;
    std::lock_guard lock(g_macroTableLock);
    MacroRecord& r = g_aMacro[m];
    int count = r.byEventCount;
    if (k < 0 || k >= count) return;
    r.byEventCount = static_cast<uint8_t>(count - 1);
    for (int j = k; j < count - 1; ++j) {
        r.aEvent[j] = r.aEvent[j + 1];
        r.awDelay[j] = r.awDelay[j + 1];
    }
}

bool SetMacroDelay(int m, int k, int value) {
    if (!ValidMacro(m) || k < 0 || k >= MACRO_EVENT_SLOTS || value < 0) return false;
    std::lock_guard lock(g_macroTableLock);
    g_aMacro[m].awDelay[k] = static_cast<uint16_t>(value & 0xFFFF);
    return true;
}

int SetMacroRepeatCount(int m, int value) {
    if (!ValidMacro(m)) return 0;
    int clamped = std::clamp(value, 1, 65535);
    std::lock_guard lock(g_macroTableLock);
    SetMacroRepeatCountBytes(g_aMacro[m], static_cast<uint16_t>(clamped));
    return clamped;
}

int ToggleMacroRepeatMode(int m) {
    if (!ValidMacro(m)) return 0;
    std::lock_guard lock(g_macroTableLock);
    MacroRecord& r = g_aMacro[m];
    r.byRepeatMode = r.byRepeatMode == 0 ? 1 : 0;
    return r.byRepeatMode;
}

void ResetMacroForRecording(int m, std::u16string_view name) {
    if (!ValidMacro(m)) return;
    std::lock_guard lock(g_macroTableLock);
    MacroRecord& r = g_aMacro[m];
    r = g_blankMacro;
    WriteName(r, name);
    r.byRepeatMode = 0;
    SetMacroRepeatCountBytes(r, 1);
}
