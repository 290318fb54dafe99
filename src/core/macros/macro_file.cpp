// Macro files: INI section "Macros" with "macroNum" and one line per macro
// holding its whole record as three decimal digits per byte.
#include "core/macros/macro.h"

#include "core/files.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/save_report.h"
#include "core/texts.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr const char* kSection = "Macros";
constexpr const char* kCountKey = "macroNum";
constexpr size_t kGroups = MACRO_RECORD_SIZE;
constexpr size_t kDigits = 3 * kGroups;  // 3192

// Record byte that file group d holds. The header keeps memory order; after
// it each event is followed by its own delay.
constexpr std::array<uint16_t, kGroups> BuildGroupMap()
{
    std::array<uint16_t, kGroups> map{};
    for (size_t d = 0; d < 44; ++d)
        map[d] = static_cast<uint16_t>(d);
    for (size_t k = 0; k < MACRO_EVENT_SLOTS; ++k) {
        map[44 + 4 * k] = static_cast<uint16_t>(44 + 2 * k);
        map[45 + 4 * k] = static_cast<uint16_t>(45 + 2 * k);
        map[46 + 4 * k] = static_cast<uint16_t>(554 + 2 * k);
        map[47 + 4 * k] = static_cast<uint16_t>(555 + 2 * k);
    }
    return map;
}
constexpr std::array<uint16_t, kGroups> kGroupByte = BuildGroupMap();

// The value as the Windows call counts it: UTF-16 code units. Anything that
// is not ASCII cannot be a digit, a sign or a blank, so it becomes a stop
// character; only the positions of the groups matter.
std::string ToUnitPositions(std::string_view utf8)
{
    bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return std::string(utf8);
    std::u16string units = Utf8ToUtf16(utf8);
    std::string out(units.size(), '\x01');
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] < 0x80)
            out[i] = static_cast<char>(units[i]);
    return out;
}

}  // namespace

std::string EncodeMacroRecord(const MacroRecord& record)
{
    uint8_t bytes[MACRO_RECORD_SIZE];
    std::memcpy(bytes, &record, sizeof bytes);
    std::string out(kDigits, '0');
    for (size_t d = 0; d < kGroups; ++d) {
        unsigned v = bytes[kGroupByte[d]];
        out[3 * d] = static_cast<char>('0' + v / 100);
        out[3 * d + 1] = static_cast<char>('0' + v / 10 % 10);
        out[3 * d + 2] = static_cast<char>('0' + v % 10);
    }
    return out;
}

void DecodeMacroRecord(std::string_view digits, MacroRecord* record)
{
    uint8_t bytes[MACRO_RECORD_SIZE];
    std::memcpy(bytes, record, sizeof bytes);
    std::string text = ToUnitPositions(digits);
    for (size_t d = 0; d < kGroups; ++d) {
        size_t at = 3 * d;
        std::string_view group = at < text.size() ? std::string_view(text).substr(at, 3) : std::string_view();
        // Over 255 or negative keeps the low eight bits.
        bytes[kGroupByte[d]] = static_cast<uint8_t>(static_cast<unsigned>(WtoI(group)) & 0xFF);
    }
    std::memcpy(record, bytes, sizeof bytes);
}

void MacroTable::Load(const Ports& ports, const std::string& path)
{
    m_owner.Check();
    if (StateOf(*ports.files, path) != PathState::Present) {
        if (ports.ui)
            ports.ui->MessageBox(Translated(ports.texts, KVO_TR("MacroFile", "找不到配置文件")));
    }
    IniFile file = IniFile::Load(*ports.files, path);

    // Two characters of room; more than 12 would write past the table and a
    // negative count would leave the lists with a negative length.
    int n = std::clamp(WtoI(file.Get(kSection, kCountKey, "", 3)), 0, MAX_MACROS);

    for (int i = 0; i < n; ++i)
        DecodeMacroRecord(file.Get(kSection, std::to_string(i), "", kDigits + 1), &m_records[static_cast<size_t>(i)]);
    m_count = n;
    m_current = n >= 1 ? n - 1 : 0;
    // One publish for the whole file: a playback sees the old table or the new.
    Publish();
}

bool MacroTable::Save(const Ports& ports, const std::string& path) const
{
    m_owner.Check();
    int n = std::clamp(m_count, 0, MAX_MACROS);
    std::array<std::string, MAX_MACROS> values;
    for (int i = 0; i < n; ++i)
        values[i] = EncodeMacroRecord(m_records[static_cast<size_t>(i)]);
    int error = 0;
    const bool ok = UpdateIniFile(
        *ports.files, path,
        [&](IniFile& file) {
            file.Set(kSection, kCountKey, std::to_string(n));
            for (int i = 0; i < n; ++i)
                file.Set(kSection, std::to_string(i), values[i]);
        },
        &error);
    if (!ok)
        ReportSaveFailure(ports.ui, {path, error});
    return ok;
}
