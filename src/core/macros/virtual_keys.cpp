/*
 * Translates between Windows virtual keys and the program's input keys in both directions. One
 * hand-written table, kRows, holds each pairing, and BuildIndex turns it at compile time into
 * kIndex, which has one lookup array per direction. KeyOfVirtualKey reads the array indexed by
 * flag and virtual key, while WindowsKeyOf goes through RowOf to the row that describes a key. The
 * index is constant, so lookups share no changing state and can be called in any order. Unknown
 * input gives InputKey::NoKey one way and an all-zero WindowsKey the other.
 */
#include "core/macros/virtual_keys.h"

#include <array>
#include <cstddef>

namespace {

// The rows are filled by position, so reordering these fields means reordering the values of every
// row. A key may have more than one row: LeftControl is listed with 0xA2 and again with 0x11.
struct Row {
    InputKey key;
    uint8_t virtualKey;
    // Together with virtualKey this picks the slot in the index: 0x0D is Enter without the flag
    // and KeypadEnter with it.
    bool extended;
    // Only passed on to callers, never searched by. It is not unique: PageUp, KeypadPageUp and
    // Keypad9 all carry 0x49.
    uint8_t scanCode;
};

// One row per input key, in the order of the enum, then the generic modifiers,
// which stand for the left keys without the flag and the right keys with it.
// The flag is the one the program sends the key with (macro_player.h).
// clang-format off
constexpr Row kRows[] = {
    {InputKey::Backspace, 0x08, false, 0x0E},
    {InputKey::Tab, 0x09, false, 0x0F},
    {InputKey::Clear, 0x0C, false, 0x4C},
    {InputKey::Enter, 0x0D, false, 0x1C},
    {InputKey::KeypadEnter, 0x0D, true, 0x1C},
    {InputKey::LeftShift, 0xA0, false, 0x2A},
    {InputKey::RightShift, 0xA1, true, 0x36},
    {InputKey::LeftControl, 0xA2, false, 0x1D},
    {InputKey::RightControl, 0xA3, true, 0x1D},
    {InputKey::LeftAlt, 0xA4, false, 0x38},
    {InputKey::RightAlt, 0xA5, true, 0x38},
    {InputKey::Pause, 0x13, false, 0x45},
    {InputKey::CapsLock, 0x14, false, 0x3A},
    {InputKey::Kana, 0x15, false, 0x72},
    {InputKey::Junja, 0x17, false, 0x00},
    {InputKey::Final, 0x18, false, 0x00},
    {InputKey::Hanja, 0x19, false, 0x71},
    {InputKey::Escape, 0x1B, false, 0x01},
    {InputKey::Convert, 0x1C, false, 0x79},
    {InputKey::NonConvert, 0x1D, false, 0x7B},
    {InputKey::Accept, 0x1E, false, 0x00},
    {InputKey::ModeChange, 0x1F, false, 0x00},
    {InputKey::Space, 0x20, false, 0x39},
    {InputKey::PageUp, 0x21, true, 0x49},
    {InputKey::PageDown, 0x22, true, 0x51},
    {InputKey::End, 0x23, true, 0x4F},
    {InputKey::Home, 0x24, true, 0x47},
    {InputKey::Left, 0x25, true, 0x4B},
    {InputKey::Up, 0x26, true, 0x48},
    {InputKey::Right, 0x27, true, 0x4D},
    {InputKey::Down, 0x28, true, 0x50},
    {InputKey::Select, 0x29, false, 0x00},
    {InputKey::Print, 0x2A, false, 0x00},
    {InputKey::Execute, 0x2B, false, 0x00},
    {InputKey::PrintScreen, 0x2C, true, 0x37},
    {InputKey::Insert, 0x2D, true, 0x52},
    {InputKey::Delete, 0x2E, true, 0x53},
    {InputKey::Help, 0x2F, false, 0x63},
    {InputKey::KeypadPageUp, 0x21, false, 0x49},
    {InputKey::KeypadPageDown, 0x22, false, 0x51},
    {InputKey::KeypadEnd, 0x23, false, 0x4F},
    {InputKey::KeypadHome, 0x24, false, 0x47},
    {InputKey::KeypadLeft, 0x25, false, 0x4B},
    {InputKey::KeypadUp, 0x26, false, 0x48},
    {InputKey::KeypadRight, 0x27, false, 0x4D},
    {InputKey::KeypadDown, 0x28, false, 0x50},
    {InputKey::KeypadInsert, 0x2D, false, 0x52},
    {InputKey::KeypadDelete, 0x2E, false, 0x53},
    {InputKey::Digit0, 0x30, false, 0x0B},
    {InputKey::Digit1, 0x31, false, 0x02},
    {InputKey::Digit2, 0x32, false, 0x03},
    {InputKey::Digit3, 0x33, false, 0x04},
    {InputKey::Digit4, 0x34, false, 0x05},
    {InputKey::Digit5, 0x35, false, 0x06},
    {InputKey::Digit6, 0x36, false, 0x07},
    {InputKey::Digit7, 0x37, false, 0x08},
    {InputKey::Digit8, 0x38, false, 0x09},
    {InputKey::Digit9, 0x39, false, 0x0A},
    {InputKey::A, 0x41, false, 0x1E},
    {InputKey::B, 0x42, false, 0x30},
    {InputKey::C, 0x43, false, 0x2E},
    {InputKey::D, 0x44, false, 0x20},
    {InputKey::E, 0x45, false, 0x12},
    {InputKey::F, 0x46, false, 0x21},
    {InputKey::G, 0x47, false, 0x22},
    {InputKey::H, 0x48, false, 0x23},
    {InputKey::I, 0x49, false, 0x17},
    {InputKey::J, 0x4A, false, 0x24},
    {InputKey::K, 0x4B, false, 0x25},
    {InputKey::L, 0x4C, false, 0x26},
    {InputKey::M, 0x4D, false, 0x32},
    {InputKey::N, 0x4E, false, 0x31},
    {InputKey::O, 0x4F, false, 0x18},
    {InputKey::P, 0x50, false, 0x19},
    {InputKey::Q, 0x51, false, 0x10},
    {InputKey::R, 0x52, false, 0x13},
    {InputKey::S, 0x53, false, 0x1F},
    {InputKey::T, 0x54, false, 0x14},
    {InputKey::U, 0x55, false, 0x16},
    {InputKey::V, 0x56, false, 0x2F},
    {InputKey::W, 0x57, false, 0x11},
    {InputKey::X, 0x58, false, 0x2D},
    {InputKey::Y, 0x59, false, 0x15},
    {InputKey::Z, 0x5A, false, 0x2C},
    {InputKey::LeftWindows, 0x5B, true, 0x5B},
    {InputKey::RightWindows, 0x5C, false, 0x5C},
    {InputKey::ContextMenu, 0x5D, true, 0x5D},
    {InputKey::Sleep, 0x5F, false, 0x5F},
    {InputKey::Keypad0, 0x60, false, 0x52},
    {InputKey::Keypad1, 0x61, false, 0x4F},
    {InputKey::Keypad2, 0x62, false, 0x50},
    {InputKey::Keypad3, 0x63, false, 0x51},
    {InputKey::Keypad4, 0x64, false, 0x4B},
    {InputKey::Keypad5, 0x65, false, 0x4C},
    {InputKey::Keypad6, 0x66, false, 0x4D},
    {InputKey::Keypad7, 0x67, false, 0x47},
    {InputKey::Keypad8, 0x68, false, 0x48},
    {InputKey::Keypad9, 0x69, false, 0x49},
    {InputKey::KeypadMultiply, 0x6A, false, 0x37},
    {InputKey::KeypadAdd, 0x6B, false, 0x4E},
    {InputKey::KeypadSeparator, 0x6C, false, 0x7E},
    {InputKey::KeypadSubtract, 0x6D, false, 0x4A},
    {InputKey::KeypadDecimal, 0x6E, false, 0x53},
    {InputKey::KeypadDivide, 0x6F, true, 0x35},
    {InputKey::F1, 0x70, false, 0x3B},
    {InputKey::F2, 0x71, false, 0x3C},
    {InputKey::F3, 0x72, false, 0x3D},
    {InputKey::F4, 0x73, false, 0x3E},
    {InputKey::F5, 0x74, false, 0x3F},
    {InputKey::F6, 0x75, false, 0x40},
    {InputKey::F7, 0x76, false, 0x41},
    {InputKey::F8, 0x77, false, 0x42},
    {InputKey::F9, 0x78, false, 0x43},
    {InputKey::F10, 0x79, false, 0x44},
    {InputKey::F11, 0x7A, false, 0x57},
    {InputKey::F12, 0x7B, false, 0x58},
    {InputKey::F13, 0x7C, false, 0x64},
    {InputKey::F14, 0x7D, false, 0x65},
    {InputKey::F15, 0x7E, false, 0x66},
    {InputKey::F16, 0x7F, false, 0x67},
    {InputKey::F17, 0x80, false, 0x68},
    {InputKey::F18, 0x81, false, 0x69},
    {InputKey::F19, 0x82, false, 0x6A},
    {InputKey::F20, 0x83, false, 0x6B},
    {InputKey::F21, 0x84, false, 0x6C},
    {InputKey::F22, 0x85, false, 0x6D},
    {InputKey::F23, 0x86, false, 0x6E},
    {InputKey::F24, 0x87, false, 0x76},
    {InputKey::NumLock, 0x90, true, 0x45},
    {InputKey::ScrollLock, 0x91, false, 0x46},
    {InputKey::BrowserBack, 0xA6, false, 0x6A},
    {InputKey::BrowserForward, 0xA7, false, 0x69},
    {InputKey::BrowserRefresh, 0xA8, false, 0x67},
    {InputKey::BrowserStop, 0xA9, false, 0x68},
    {InputKey::BrowserSearch, 0xAA, false, 0x65},
    {InputKey::BrowserFavorites, 0xAB, false, 0x66},
    {InputKey::BrowserHome, 0xAC, false, 0x32},
    {InputKey::VolumeMute, 0xAD, false, 0x20},
    {InputKey::VolumeDown, 0xAE, false, 0x2E},
    {InputKey::VolumeUp, 0xAF, false, 0x30},
    {InputKey::MediaNext, 0xB0, false, 0x19},
    {InputKey::MediaPrevious, 0xB1, false, 0x10},
    {InputKey::MediaStop, 0xB2, false, 0x24},
    {InputKey::MediaPlayPause, 0xB3, false, 0x22},
    {InputKey::LaunchMail, 0xB4, false, 0x6C},
    {InputKey::LaunchMedia, 0xB5, false, 0x6D},
    {InputKey::LaunchApp1, 0xB6, false, 0x6B},
    {InputKey::LaunchApp2, 0xB7, false, 0x21},
    {InputKey::Semicolon, 0xBA, false, 0x27},
    {InputKey::Equal, 0xBB, false, 0x0D},
    {InputKey::Comma, 0xBC, false, 0x33},
    {InputKey::Minus, 0xBD, false, 0x0C},
    {InputKey::Period, 0xBE, false, 0x34},
    {InputKey::Slash, 0xBF, false, 0x35},
    {InputKey::Grave, 0xC0, false, 0x29},
    {InputKey::LeftBracket, 0xDB, false, 0x1A},
    {InputKey::Backslash, 0xDC, false, 0x2B},
    {InputKey::RightBracket, 0xDD, false, 0x1B},
    {InputKey::Apostrophe, 0xDE, false, 0x28},
    {InputKey::Oem102, 0xE2, false, 0x56},
    {InputKey::LeftShift, 0x10, false, 0x2A},
    {InputKey::LeftControl, 0x11, false, 0x1D},
    {InputKey::RightControl, 0x11, true, 0x1D},
    {InputKey::LeftAlt, 0x12, false, 0x38},
    {InputKey::RightAlt, 0x12, true, 0x38},
};
// clang-format on

constexpr size_t kKeyCount = static_cast<size_t>(InputKey::Count);

// Holds both directions of the table. The empty initializers matter, because BuildIndex tests the
// row pointers for null before it has written them.
struct Index {
    // byVirtualKey[extended][vk]
    std::array<std::array<InputKey, 256>, 2> byVirtualKey{};
    // Points into kRows, whose static storage outlives every lookup. Null marks a key that has no
    // row.
    std::array<const Row*, kKeyCount> rowOfKey{};
};

// Runs in two passes: the rows fill their exact slots first, then the gaps are filled from the
// other flag value. Because the result initializes a constexpr object, a row whose key lies
// outside the enum's Count stops the build instead of writing past the array.
constexpr Index BuildIndex()
{
    Index index;
    // Marks every slot empty explicitly, so the tests below do not depend on NoKey being the
    // enum's zero value.
    for (auto& side : index.byVirtualKey)
        side.fill(InputKey::NoKey);
    // Taken by reference because the address of the row is stored below; a copy would be gone
    // after each pass.
    for (const Row& row : kRows) {
        InputKey& slot = index.byVirtualKey[row.extended ? 1 : 0][row.virtualKey];
        // The earlier row keeps the slot if two rows ever name the same virtual key and flag.
        if (slot == InputKey::NoKey)
            slot = row.key;
        const Row*& first = index.rowOfKey[static_cast<size_t>(row.key)];
        // The first row wins, which is why the generic modifiers must stay at the end of kRows.
        // LeftControl meets 0xA2 first and keeps it, so the later 0x11 row serves only the lookup
        // by virtual key.
        if (!first)
            first = &row;
    }
    // A flag that tells nothing apart for a virtual key gives its one key.
    for (size_t vk = 0; vk < 256; ++vk) {
        InputKey& plain = index.byVirtualKey[0][vk];
        InputKey& extended = index.byVirtualKey[1][vk];
        // Must wait until all rows are in. PageUp (0x21 with the flag) comes before KeypadPageUp
        // (0x21 without it), so filling gaps earlier would give the plain slot to PageUp and shut
        // KeypadPageUp out.
        if (plain == InputKey::NoKey)
            plain = extended;
        // At most one of the two copies changes anything. Tab (0x09) has only a plain row and is
        // copied here, LeftWindows (0x5B) has only an extended row and was copied above, and a
        // code without rows stays NoKey on both sides.
        if (extended == InputKey::NoKey)
            extended = plain;
    }
    return index;
}

// Computed by the compiler, so it is ready before any start-up code runs.
constexpr Index kIndex = BuildIndex();

const Row* RowOf(InputKey key)
{
    const auto i = static_cast<size_t>(key);
    // The range check comes before the array access, so Count itself and anything above it give
    // null, as does a key without a row.
    return i < kKeyCount ? kIndex.rowOfKey[i] : nullptr;
}

}  // namespace

InputKey KeyOfVirtualKey(uint8_t virtualKey, bool extended)
{
    // A uint8_t cannot exceed 255, so the 256 slots cover every argument without a check.
    return kIndex.byVirtualKey[extended ? 1 : 0][virtualKey];
}

// Passing the result's virtual key and flag to KeyOfVirtualKey gives the same key back. The other
// way round a generic code becomes side-specific: 0x11 without the flag gives LeftControl, which
// comes back as 0xA2.
WindowsKey WindowsKeyOf(InputKey key)
{
    const Row* row = RowOf(key);
    return row ? WindowsKey{row->virtualKey, row->extended, row->scanCode} : WindowsKey{};
}
