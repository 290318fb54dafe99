/*
 * Keeps the editable macro records and hands read-only copies of them to other threads. The
 * editing methods run m_owner.Check(), change m_records or m_count, and then call Publish, which
 * swaps in a fresh snapshot under m_publishLock. Published takes only that lock, and a snapshot
 * stays unchanged for as long as its reader holds the pointer. An edit that skips Publish is not
 * seen by the player.
 */
#include "core/macros/macro.h"

#include <algorithm>
#include <cstring>

namespace {

bool ValidMacro(int m)
{
    return m >= 0 && m < MAX_MACROS;
}

std::u16string_view NameOf(const MacroRecord& r)
{
    // A name may fill szName with no terminator, so the scan is bounded. The view points into the
    // record and must not outlive it.
    size_t n = 0;
    while (n < MACRO_NAME_UNITS && r.szName[n] != 0)
        ++n;
    return {r.szName, n};
}

void WriteName(MacroRecord& r, std::u16string_view name)
{
    std::u16string fitted = FitMacroName(name);
    // Clearing the whole field first leaves no tail of a longer old name behind the new one.
    std::memset(r.szName, 0, sizeof r.szName);
    std::copy(fitted.begin(), fitted.end(), r.szName);
}

}  // namespace

// Starting with an empty snapshot means Published never returns null, even before the first edit.
MacroTable::MacroTable() : m_published(std::make_shared<const MacroSnapshot>())
{ }

int MacroTable::Count() const
{
    m_owner.Check();
    return m_count;
}

int MacroTable::Current() const
{
    m_owner.Check();
    return m_current;
}

void MacroTable::SetCurrent(int m)
{
    m_owner.Check();
    m_current = m;
}

const MacroRecord& MacroTable::Record(int m) const
{
    m_owner.Check();
    // The range test is against MAX_MACROS, not m_count, so unused slots can be read too.
    return ValidMacro(m) ? m_records[static_cast<size_t>(m)] : kBlankMacro;
}

MacroRecord* MacroTable::Edited(int m)
{
    m_owner.Check();
    return ValidMacro(m) ? &m_records[static_cast<size_t>(m)] : nullptr;
}

void MacroTable::Publish()
{
    // The copy is made before the lock: the player waits only for the swap.
    auto snapshot = std::make_shared<MacroSnapshot>();
    snapshot->records = m_records;
    snapshot->count = m_count;
    snapshot->generation = ++m_generation;
    std::shared_ptr<const MacroSnapshot> published = std::move(snapshot);
    // Declared after published, the lock is released first, so the old snapshot, if this was its
    // last holder, is freed outside the lock.
    std::lock_guard lock(m_publishLock);
    m_published.swap(published);
}

std::shared_ptr<const MacroSnapshot> MacroTable::Published() const
{
    std::lock_guard lock(m_publishLock);
    return m_published;
}

// ---------------------------------------------------------------- names

std::u16string MacroTable::Name(int m) const
{
    if (!ValidMacro(m))
        return {};
    return std::u16string(NameOf(Record(m)));
}

std::string MacroTable::NameUtf8(int m) const
{
    return Utf16ToUtf8(Name(m));
}

std::u16string FitMacroName(std::u16string_view name)
{
    size_t nul = name.find(u'\0');
    if (nul != std::u16string_view::npos)
        name = name.substr(0, nul);
    size_t n = std::min<size_t>(name.size(), MACRO_NAME_MAX_CHARS);
    // Cutting between the halves of a pair would leave a lone surrogate.
    if (n < name.size() && n > 0 && IsHighSurrogate(name[n - 1]) && IsLowSurrogate(name[n]))
        --n;
    return std::u16string(name.substr(0, n));
}

// ---------------------------------------------------------------- operations

int MacroTable::FindByName(std::u16string_view name) const
{
    // Returns the lowest matching index, or m_count when nothing matches, which is the slot Add
    // fills next. The name is not shortened to the length limit here, so Add fits it first.
    m_owner.Check();
    size_t nul = name.find(u'\0');
    if (nul != std::u16string_view::npos)
        name = name.substr(0, nul);
    int count = std::clamp(m_count, 0, MAX_MACROS);
    for (int i = 0; i < count; ++i) {
        if (NameOf(m_records[static_cast<size_t>(i)]) == name)
            return i;
    }
    return m_count;
}

std::optional<AddMacroResult> MacroTable::Add(std::u16string_view name)
{
    m_owner.Check();
    std::u16string fitted = FitMacroName(name);
    if (m_count >= MAX_MACROS || fitted.empty())
        return std::nullopt;
    int i = FindByName(fitted);
    // Selects the macro whether found or new. With 3 macros a new name gives i = 3, so record 3 is
    // written and the count becomes 4.
    m_current = i;
    if (i != m_count)
        return AddMacroResult{i, false};
    WriteName(m_records[static_cast<size_t>(i)], fitted);
    ++m_count;
    Publish();
    return AddMacroResult{i, true};
}

void MacroTable::Delete(int j)
{
    m_owner.Check();
    int count = m_count;
    if (j < 0 || j >= count || count > MAX_MACROS)
        return;
    // With 4 macros and j = 1, records 2 and 3 move down to 1 and 2, and slot 3 is reset.
    // m_current is not adjusted.
    for (int i = j; i + 1 < count; ++i)
        m_records[static_cast<size_t>(i)] = m_records[static_cast<size_t>(i + 1)];
    MacroRecord& last = m_records[static_cast<size_t>(count - 1)];
    last.byRepeatMode = 0;
    SetMacroRepeatCountBytes(last, 1);
    last.byEventCount = 0;
    m_count = std::max(count - 1, 0);
    Publish();
}

bool MacroTable::InsertEvent(int m, int pos, uint8_t key, uint8_t action)
{
    MacroRecord* edited = Edited(m);
    if (!edited)
        return false;
    MacroRecord& r = *edited;
    int count = r.byEventCount;
    if (count + 1 > MACRO_INSERT_LIMIT || pos < 0 || pos > count)
        return false;
    // Runs from the end down so that no event is overwritten before it is copied; pos == count
    // moves nothing and appends.
    for (int k = count; k > pos; --k) {
        r.aEvent[k] = r.aEvent[k - 1];
        r.awDelay[k] = r.awDelay[k - 1];
    }
    r.aEvent[pos] = MacroEvent{key, action};
    r.awDelay[pos] = DEFAULT_EVENT_DELAY;
    r.byEventCount = static_cast<uint8_t>(count + 1);
    Publish();
    return true;
}

void MacroTable::DeleteEvent(int m, int k)
{
    MacroRecord* edited = Edited(m);
    if (!edited)
        return;
    MacroRecord& r = *edited;
    int count = r.byEventCount;
    if (k < 0 || k >= count)
        return;
    r.byEventCount = static_cast<uint8_t>(count - 1);
    // Each delay moves with its event. The old last slot keeps its contents but now lies past
    // byEventCount.
    for (int j = k; j < count - 1; ++j) {
        r.aEvent[j] = r.aEvent[j + 1];
        r.awDelay[j] = r.awDelay[j + 1];
    }
    Publish();
}

bool MacroTable::SetDelay(int m, int k, int value)
{
    MacroRecord* r = Edited(m);
    if (!r || k < 0 || k >= MACRO_EVENT_SLOTS || value < 0)
        return false;
    // Large values wrap instead of being clamped: 70000 is stored as 4464.
    r->awDelay[k] = static_cast<uint16_t>(value & 0xFFFF);
    Publish();
    return true;
}

int MacroTable::SetRepeatCount(int m, int value)
{
    MacroRecord* r = Edited(m);
    if (!r)
        return 0;
    // The clamped value is returned, so a result of 0 can only mean that m is out of range.
    int clamped = std::clamp(value, 1, 65535);
    SetMacroRepeatCountBytes(*r, static_cast<uint16_t>(clamped));
    Publish();
    return clamped;
}

int MacroTable::ToggleRepeatMode(int m)
{
    MacroRecord* r = Edited(m);
    if (!r)
        return 0;
    // PlayMacro uses the repeat count only when this mode is nonzero; otherwise it makes one pass,
    // hold mode aside.
    r->byRepeatMode = r->byRepeatMode == 0 ? 1 : 0;
    Publish();
    return r->byRepeatMode;
}

void MacroTable::ResetForRecording(int m, std::u16string_view name)
{
    MacroRecord* edited = Edited(m);
    if (!edited)
        return;
    MacroRecord& r = *edited;
    // Wipes the old name before the new one is read, so name must not be a view into this record.
    r = kBlankMacro;
    WriteName(r, name);
    r.byRepeatMode = 0;
    SetMacroRepeatCountBytes(r, 1);
    Publish();
}

void MacroTable::SetEventKey(int m, int k, uint8_t key)
{
    MacroRecord* r = Edited(m);
    if (!r || k < 0 || k >= MACRO_EVENT_SLOTS)
        return;
    r->aEvent[k].byKey = key;
    Publish();
}

void MacroTable::SetRecordedAction(int m, int k, uint8_t action, uint16_t gapBefore)
{
    MacroRecord* edited = Edited(m);
    if (!edited || k < 0 || k >= MACRO_EVENT_SLOTS)
        return;
    MacroRecord& r = *edited;
    r.aEvent[k].byAction = action;
    // A slot's delay is the wait after its event, so the gap belongs to the previous slot. A
    // release recorded 120 ms after the press in slot 0 sets awDelay[0] to 120 and gives slot 1
    // the default.
    if (k > 0) {
        r.awDelay[k - 1] = gapBefore;
        r.awDelay[k] = DEFAULT_EVENT_DELAY;
    }
    Publish();
}

void MacroTable::Store(int m, const MacroRecord& record)
{
    MacroRecord* r = Edited(m);
    if (!r)
        return;
    *r = record;
    Publish();
}

void MacroTable::SetCount(int count)
{
    m_owner.Check();
    // Records are left alone, so raising the count exposes whatever the added slots already hold.
    m_count = std::clamp(count, 0, MAX_MACROS);
    Publish();
}

void MacroTable::Restore(const MacroSnapshot& snapshot)
{
    m_owner.Check();
    m_records = snapshot.records;
    m_count = std::clamp(snapshot.count, 0, MAX_MACROS);
    // The restored table goes out under a new generation number, not the one in the snapshot.
    Publish();
}

void MacroTable::SetEventCount(int m, int count)
{
    MacroRecord* r = Edited(m);
    if (!r)
        return;
    // Nothing is clamped here: the caller keeps count within the event slots, as 256 would be
    // stored as 0.
    r->byEventCount = static_cast<uint8_t>(count);
    Publish();
}
