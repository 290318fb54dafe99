// The macro table: up to 12 named sequences of key and mouse-button events,
// each event followed by its delay, with a repeat setting. A record's memory
// image is exactly what the macro files store, so the layout below is binding.
#pragma once

#include "core/owning_thread.h"
#include "core/profile/text_encoding.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct Ports;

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

inline uint16_t GetMacroRepeatCount(const MacroRecord& r)
{
    return static_cast<uint16_t>(r.wRepeatCount[0] | (r.wRepeatCount[1] << 8));
}
inline void SetMacroRepeatCountBytes(MacroRecord& r, uint16_t count)
{
    r.wRepeatCount[0] = static_cast<uint8_t>(count & 0xFF);
    r.wRepeatCount[1] = static_cast<uint8_t>(count >> 8);
}

// A record with no name, no events, repeat mode 0 and repeat count 0.
inline constexpr MacroRecord kBlankMacro = {};

// ---------------------------------------------------------------- the table

// What the action thread plays: the table as it was after one change. A
// snapshot never changes once published, so a playback never sees half an edit.
struct MacroSnapshot {
    std::array<MacroRecord, MAX_MACROS> records{};
    int count = 0;            // records 0..count-1 are in use
    uint64_t generation = 0;  // grows with every publish
};

struct AddMacroResult {
    int index;
    bool added;  // false: an existing macro of that name was selected
};

// The macro table: records 0..Count()-1 are in use; the rest keep whatever
// was last there. The window thread owns it and is the only one to read or
// change it through the functions below; every change publishes a fresh
// snapshot, which any thread may take with Published().
// All operations take a macro and slot index; a bad one changes nothing.
class MacroTable {
public:
    MacroTable();
    MacroTable(const MacroTable&) = delete;
    MacroTable& operator=(const MacroTable&) = delete;

    int Count() const;
    // The macro the advanced page shows (the macro list's selection).
    int Current() const;
    void SetCurrent(int m);

    // Record m as it is now; the blank record for a bad index.
    const MacroRecord& Record(int m) const;
    // A copy of record m; a blank record for a bad index.
    MacroRecord Copy(int m) const { return Record(m); }

    // The name of record m as UTF-16 (up to the NUL), and as UTF-8.
    std::u16string Name(int m) const;
    std::string NameUtf8(int m) const;

    // Index of the first macro in use named exactly name (code unit by code
    // unit, up to a NUL); Count() when there is none.
    int FindByName(std::u16string_view name) const;

    // Nothing (nullopt) with 12 macros or an empty name. Otherwise selects
    // the macro of that name (Current()), adding it in the next free slot
    // when new. Names longer than 19 code units are cut (FitMacroName).
    std::optional<AddMacroResult> Add(std::u16string_view name);

    // Moves the records after j down one place; the old last slot keeps its
    // name and events but gets repeat mode 0, count 1 and no events.
    void Delete(int j);

    // Inserts (key, action) with delay 30 at pos (0..byEventCount). False,
    // and nothing changed, when the macro would pass MACRO_INSERT_LIMIT events.
    bool InsertEvent(int m, int pos, uint8_t key, uint8_t action);

    // Removes event k with its own delay; k outside the events changes nothing.
    void DeleteEvent(int m, int k);

    // Stores a delay of 0..65535 ms in slot k (0..254). A negative value is
    // refused (false) and the record stays as it was; above 65535 keeps the
    // low 16 bits.
    bool SetDelay(int m, int k, int value);

    // Clamps to 1..65535, stores and returns the stored value (0 for a bad m).
    int SetRepeatCount(int m, int value);

    // 0 <-> 1; returns the new mode (0 for a bad m).
    int ToggleRepeatMode(int m);

    // Blanks record m and gives it name, repeat mode 0 and repeat count 1.
    void ResetForRecording(int m, std::u16string_view name);

    // The recorder's writes into slot k (0..254) of record m: the key byte,
    // the action with the gap since the previous event, the event count.
    void SetEventKey(int m, int k, uint8_t key);
    void SetRecordedAction(int m, int k, uint8_t action, uint16_t gapBefore);
    void SetEventCount(int m, int count);

    // Record m replaced whole, as a file could hold it; the count stays. And
    // records 0..count-1 (clamped to 0..12) in use, with their bytes as they
    // are. For tools and tests that build the table record by record.
    void Store(int m, const MacroRecord& record);
    void SetCount(int count);
    // Records and count as a snapshot of this table held them, in one
    // publish; the current macro stays.
    void Restore(const MacroSnapshot& snapshot);

    // Fills the table from a macro file ("找不到配置文件" through the Ui port
    // when it does not exist). Sets the count (0..12), the current macro and
    // records 0..count-1; touches nothing else.
    void Load(const Ports& ports, const std::string& path);

    // Writes "macroNum" and records 0..Count()-1 in one atomic replace.
    // Returns false when the file could not be written; the user has then
    // been told (ReportSaveFailure) and the old file is left as it was.
    bool Save(const Ports& ports, const std::string& path) const;

    // The table as of its last change (never null); any thread.
    std::shared_ptr<const MacroSnapshot> Published() const;

private:
    MacroRecord* Edited(int m);
    void Publish();

    OwningThread m_owner;  // the window thread
    std::array<MacroRecord, MAX_MACROS> m_records{};
    int m_count = 0;
    int m_current = 0;
    uint64_t m_generation = 0;
    // Written by the window thread, read by the action thread; guards m_published.
    mutable std::mutex m_publishLock;
    std::shared_ptr<const MacroSnapshot> m_published;
};

// ---------------------------------------------------------------- names

// What a record can hold of name: up to its first NUL, at most 19 code units,
// never half a surrogate pair.
std::u16string FitMacroName(std::u16string_view name);
// UTF-8 <-> UTF-16 of names: core/profile/text_encoding.h.

// ---------------------------------------------------------------- files

// One record as the 3192 decimal digits of the files, and back (missing or
// unreadable groups read as 0).
std::string EncodeMacroRecord(const MacroRecord& record);
void DecodeMacroRecord(std::string_view digits, MacroRecord* record);
