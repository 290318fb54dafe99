// The macro table: up to 12 named sequences of key and mouse-button events,
// each event followed by its delay, with a repeat setting. A record's memory
// image is exactly what the macro files store, so the layout below is binding.
#pragma once

#include "core/profile/text_encoding.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The record image is little-endian; the two 16-bit arrays below rely on the
// host being so (every machine we build for is).
static_assert(std::endian::native == std::endian::little, "the macro record image is little-endian");

constexpr int MAX_MACROS = 12;
constexpr size_t MACRO_RECORD_SIZE = 1064;
constexpr int MACRO_EVENT_SLOTS = 255;
// Inserting events stops here; loaded or recorded macros may hold more.
constexpr int MACRO_INSERT_LIMIT = 254;
constexpr int DEFAULT_EVENT_DELAY = 30;
// 20 UTF-16 code units including the terminating NUL.
constexpr int MACRO_NAME_UNITS = 20;
constexpr int MACRO_NAME_MAX_CHARS = MACRO_NAME_UNITS - 1;

// Key codes inside a macro: Windows virtual keys 0x01..0xEF, and our own
// codes for the three mouse buttons.
constexpr uint8_t MACRO_KEY_LBUTTON = 0xF0;
constexpr uint8_t MACRO_KEY_RBUTTON = 0xF1;
constexpr uint8_t MACRO_KEY_MBUTTON = 0xF2;
// Any other action value makes the event a pure wait.
constexpr uint8_t MACRO_ACTION_PRESS = 1;
constexpr uint8_t MACRO_ACTION_RELEASE = 2;

struct MacroEvent {
    uint8_t byKey;
    uint8_t byAction;
};
static_assert(sizeof(MacroEvent) == 2);

struct MacroRecord {
    char16_t szName[MACRO_NAME_UNITS];  // NUL-terminated, at most 19 code units
    uint8_t byRepeatMode;               // 0 plays once, 1 plays wRepeatCount times
    // Unsigned 16-bit count at an odd offset: low byte [0], high byte [1].
    // Use GetMacroRepeatCount / SetMacroRepeatCountBytes.
    uint8_t wRepeatCount[2];
    uint8_t byEventCount;
    MacroEvent aEvent[MACRO_EVENT_SLOTS];
    uint16_t awDelay[MACRO_EVENT_SLOTS];  // ms waited after event k
};
static_assert(sizeof(MacroRecord) == MACRO_RECORD_SIZE);
static_assert(offsetof(MacroRecord, szName) == 0);
static_assert(offsetof(MacroRecord, byRepeatMode) == 40);
static_assert(offsetof(MacroRecord, wRepeatCount) == 41);
static_assert(offsetof(MacroRecord, byEventCount) == 43);
static_assert(offsetof(MacroRecord, aEvent) == 44);
static_assert(offsetof(MacroRecord, awDelay) == 554);

inline uint16_t GetMacroRepeatCount(const MacroRecord& r) {
    return static_cast<uint16_t>(r.wRepeatCount[0] | (r.wRepeatCount[1] << 8));
}
inline void SetMacroRepeatCountBytes(MacroRecord& r, uint16_t count) {
    r.wRepeatCount[0] = static_cast<uint8_t>(count & 0xFF);
    r.wRepeatCount[1] = static_cast<uint8_t>(count >> 8);
}

// ---------------------------------------------------------------- the table

// Records 0..g_nMacroCount-1 are in use; the rest keep whatever was last
// there. Only the window thread writes the table, and it holds
// g_macroTableLock while it does; other threads (the macro player) read
// through the Copy/Read functions below, which take the lock for a copy.
extern MacroRecord g_aMacro[MAX_MACROS];
extern std::atomic<int16_t> g_nMacroCount;
extern std::atomic<int> g_nCurMacro;
extern const MacroRecord g_blankMacro;
extern std::mutex g_macroTableLock;

// Clears the table, the editor and the recorder state (tests).
void ResetMacroState();

// A copy of record m taken under the lock; a blank record for a bad index.
MacroRecord CopyMacro(int m);
// Event k and its delay as they are now; false for a bad index.
bool ReadMacroEvent(int m, int k, MacroEvent* event, uint16_t* delay);

// ---------------------------------------------------------------- names

// The name of record m as UTF-16 (up to the NUL), and as UTF-8.
std::u16string GetMacroName(int m);
std::string GetMacroNameUtf8(int m);
// What a record can hold of name: up to its first NUL, at most 19 code units,
// never half a surrogate pair.
std::u16string FitMacroName(std::u16string_view name);
// UTF-8 <-> UTF-16 of names: core/profile/text_encoding.h.

// ---------------------------------------------------------------- operations
// All on the window thread. A bad macro or slot index changes nothing.

// Index of the first macro in use named exactly name (code unit by code
// unit, up to a NUL); g_nMacroCount when there is none.
int FindMacroByName(std::u16string_view name);

struct AddMacroResult {
    int index;
    bool added;  // false: an existing macro of that name was selected
};
// Nothing (nullopt) with 12 macros or an empty name. Otherwise selects the
// macro of that name (g_nCurMacro), adding it in the next free slot when new.
// Names longer than 19 code units are cut (FitMacroName).
std::optional<AddMacroResult> AddMacro(std::u16string_view name);

// Moves the records after j down one place; the old last slot keeps its name
// and events but gets repeat mode 0, count 1 and no events.
void DeleteMacro(int j);

// Inserts (key, action) with delay 30 at pos (0..byEventCount). False, and
// nothing changed, when the macro would pass MACRO_INSERT_LIMIT events.
bool InsertMacroEvent(int m, int pos, uint8_t key, uint8_t action);

// Removes event k with its own delay; k outside the events changes nothing.
void DeleteMacroEvent(int m, int k);

// Stores a delay of 0..65535 ms in slot k (0..254). A negative value is
// refused (false) and the record stays as it was; above 65535 keeps the
// low 16 bits.
bool SetMacroDelay(int m, int k, int value);

// Clamps to 1..65535, stores and returns the stored value (0 for a bad m).
int SetMacroRepeatCount(int m, int value);

// 0 <-> 1; returns the new mode (0 for a bad m).
int ToggleMacroRepeatMode(int m);

// Blanks record m and gives it name, repeat mode 0 and repeat count 1.
void ResetMacroForRecording(int m, std::u16string_view name);

// ---------------------------------------------------------------- files

// Fills the table from a macro file ("找不到配置文件" through the Ui port when
// it does not exist). Sets g_nMacroCount (0..12), g_nCurMacro and records
// 0..count-1; touches nothing else.
void LoadMacros(const std::string& path);

// Writes "macroNum" and records 0..g_nMacroCount-1 in one atomic replace.
// Returns false when the file could not be written; the user has then been
// told (ReportSaveFailure) and the old file is left as it was.
bool SaveMacros(const std::string& path);

// One record as the 3192 decimal digits of the files, and back (missing or
// unreadable groups read as 0).
std::string EncodeMacroRecord(const MacroRecord& record);
void DecodeMacroRecord(std::string_view digits, MacroRecord* record);
