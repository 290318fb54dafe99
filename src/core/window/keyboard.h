// The keyboard's way through the painted window: which entries of a page
// take the focus and in which order (reading order over the skin's
// rectangles), what each one is (button, check box, radio group, slider, page
// tab or one of the advanced page's child controls), where a key press clicks
// and what the arrows, Tab and the shortcuts do. A key never acts by itself:
// it names the entry to click, and the window clicks it through the pointer
// rules, so a key and the mouse cannot differ. The same table tells the
// accessibility layer what the painted entries are.
#pragma once

#include "core/window/skin_files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Profile;

// The table an entry belongs to; Control numbers the advanced page's child
// controls 0 to 3 (repeat edit, macro-name edit, macro list, event list).
enum class EntryTable : uint8_t {
    Main,
    Colour,
    Advanced,
    Control,
};

enum class EntryRole : uint8_t {
    Button,
    MenuButton,  // opens the function picker
    CheckBox,
    Radio,       // one entry of a group of radio entries
    RadioGroup,  // members first to last; one stop, the arrows choose
    Slider,      // a DPI level's five steps; one stop, the arrows step
    PageTab,
    Label,
    StatusLine,
    Edit,
    List,
};

// One thing of a page: a single entry (first == last) or a group.
struct PageItem {
    EntryTable table = EntryTable::Main;
    int first = 0;
    int last = 0;
    EntryRole role = EntryRole::Button;
    // Takes the keyboard focus; false for labels and for strip entries a
    // click does nothing to on this page.
    bool focusable = true;
    SkinRect area;  // the entry's rectangle, or the union of the group's
    bool operator==(const PageItem&) const = default;
};

// Every clickable entry of page (0 main, 1 advanced, 2 colour) with its role,
// then the labels the accessibility layer shows (the status line first),
// both in reading order: the page is cut recursively along the widest clean
// horizontal, then vertical bands between rectangles, so a column is read
// down before the next column. Entries with an empty rectangle, or that
// another entry covers completely, are left out.
std::vector<PageItem> PageItems(const SkinLayout& skin, int page);
// The focusable items of PageItems, in order.
std::vector<PageItem> FocusOrder(const SkinLayout& skin, int page);

// The reading order of a set of rectangles: indices into rects (empty ones
// left out). Exposed for its tests.
std::vector<int> ReadingOrder(const std::vector<SkinRect>& rects);

// The entry a press at (x, y) acts on, as the pointer rules decide on page:
// the main table first (all its hot entries on the main page, only the strip
// elsewhere), then the page's own table. kNoHit when none.
struct EntryHit {
    EntryTable table = EntryTable::Main;
    int index = kNoHit;
    bool operator==(const EntryHit&) const = default;
};
EntryHit EntryAt(const SkinLayout& skin, int page, int32_t x, int32_t y);

// Where a click on the entry lands: its centre, or when another entry
// covers the centre, the first point of its rectangle that reaches it;
// nullopt when no point does.
struct ClickPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ClickPoint&) const = default;
};
std::optional<ClickPoint> ClickPointOf(const SkinLayout& skin, int page, EntryTable table, int index);

// The member of a radio group or slider that is chosen now (an entry index),
// or -1 when none is.
int ChosenMember(const PageItem& item, const Profile& profile);
// Whether a radio entry or check box is on.
bool EntryChecked(EntryTable table, int index, const Profile& profile, int macroRepeatMode);

// ---------------------------------------------------------------- keys

enum class Key : uint8_t {
    Tab,
    BackTab,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
    // Shortcuts (Ctrl held).
    Profile1,
    Profile2,
    Profile3,
    Profile4,
    Profile5,
    Save,
    Apply,
    NextPage,
    PreviousPage,
};

// The window's keyboard focus: an index into FocusOrder of the page shown,
// or -1 before the first Tab; ring says whether the ring shows (the
// keyboard moved it since the last pointer press).
struct KeyboardState {
    int stop = -1;
    int page = 0;
    bool ring = false;
};

// What a key asks of the window.
struct KeyOutcome {
    enum class Kind : uint8_t {
        None,        // not the window's key: let it go on
        FocusMoved,  // the ring moved (repaint); focusControl >= 0: give that control the keyboard
        Click,       // click the entry (table, index) at point, as a press and release of the pointer
        GoToPage,    // page
        Save,        // what the save entry does on the main page, on any page
    };
    Kind kind = Kind::None;
    EntryTable table = EntryTable::Main;
    int index = 0;
    ClickPoint point;
    int page = 0;
    int focusControl = -1;
};

// The window's answer to key on page, with focusedControl the child control
// (0 to 3) that has the keyboard now, or -1. Tab and Shift+Tab wrap round the
// page; Enter and Space click the focused entry (a radio group its chosen
// member, a slider nothing); Left/Up and Right/Down choose the previous and
// next member of a radio group (round, skipping members a click cannot
// choose) and step a slider (not round). Ctrl+1..5 click a profile, Ctrl+S
// saves, Ctrl+Enter clicks apply, Ctrl+Tab and Ctrl+Shift+Tab change page.
KeyOutcome KeyPressed(
    const SkinLayout& skin, const Profile& profile, KeyboardState& state, int page, Key key, int focusedControl);

// The ring's rectangle now: the chosen member of a radio group, the whole
// slider, or the entry; empty when it does not show (no focus, or a child
// control has it).
SkinRect FocusRing(const SkinLayout& skin, const Profile& profile, const KeyboardState& state, int page);

// ---------------------------------------------------------------- picker and warning keys

// The next row from row among 1..rows going by delta (+1 or -1), round; from
// no row (kPickerNoRow or 0) down gives the first and up the last; 0 when
// there are no rows.
int NextRow(int row, int rows, int delta);

// ---------------------------------------------------------------- names

// The accessible name of an item: its skin label, with the row's label in
// front where several entries share one text ("档位 1 启用"); the status line
// gets its text from the caller.
std::string ItemName(const SkinLayout& skin, const PageItem& item);
// The name of one member of a group (a radio entry or a slider step).
std::string MemberName(const SkinLayout& skin, EntryTable table, int index);
