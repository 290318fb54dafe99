// The rules of the macro editing commands of the advanced page: which event a
// right-click points at, what the context menu's commands do to the record,
// and how the repeat and delay texts are read. The list boxes, the menu and
// the message boxes are the shell's; it calls these and then refreshes.
#pragma once

#include "core/macros/macro.h"
#include "core/macros/menu_command.h"

#include <optional>
#include <string>
#include <string_view>

// Editor state; window thread only.
struct MacroEditState {
    int eventRow = 0;          // event-list line selected after a refill and used by the commands
    int eventScrollPos = 0;    // the event list's top line at the last right-click
    int contextRowCount = 0;   // event-list lines at the last right-click
    int contextSelection = 0;  // event-list selection after the context menu closed
    int contextMacro = 0;      // macro the context commands act on (at most 11)
    int contextEvent = 0;      // event the context commands act on (contextSelection / 2)
    int keyDownCount = 0;      // press lines added since the event list was refilled
    int keyUpCount = 0;        // release lines added since then
};

// The event row for a macro shown afresh: its last event line, 2n - 2, or 0.
int LastEventRow(const MacroTable& macros, int m);

// Line under a right-click: (h * scroll + y - top) / h, truncated; 0 when
// the line height is 0.
int EventRowAt(int lineHeight, int scrollPos, int pointY, int listTop);

// Right-click on the event list. Sets eventScrollPos, eventRow and
// contextRowCount; true when the context menu is to be shown (the pointer is
// inside the list, on a line or over an empty list).
bool BeginEventContextMenu(
    MacroEditState& edit, int lineHeight, int scrollPos, int pointY, int listTop, bool pointInList, int eventLineCount);

// After the menu closed: the event list's and the macro list's selections
// (-1 for none) become contextSelection, contextMacro and contextEvent.
void EndEventContextMenu(MacroEditState& edit, int eventListSelection, int macroListSelection);

enum class InsertWhere {
    Before,
    After
};
struct InsertCommand {
    uint8_t key;
    uint8_t action;
    InsertWhere where;
};
// What one of the twelve insert commands inserts; nothing for the others.
std::optional<InsertCommand> InsertCommandOf(MenuCommand command);

enum class EditOutcome {
    Ignored,   // recording, or no macro selected: nothing changed
    Done,      // the record changed; show contextMacro's events again
    Overflow,  // the macro is full: show "Overflow!!!", nothing changed
};

// Inserts a mouse-button event before or after contextEvent of contextMacro
// and moves eventRow to follow it.
EditOutcome InsertContextEvent(MacroEditState& edit, MacroTable& macros, const InsertCommand& command, bool recording,
    bool macroSelected, int eventLineCount);
// Deletes contextEvent of contextMacro with its delay.
EditOutcome DeleteContextEvent(MacroEditState& edit, MacroTable& macros, bool recording, bool macroSelected);
// True when the modify-delay command may open the line editor: not
// recording, the list had lines and eventRow is a delay line.
bool CanModifyDelay(const MacroEditState& edit, bool recording);
// Text of the edited delay line ("250", "    250ms", ...) read up to "ms"
// into delay slot contextEvent of contextMacro. A negative number leaves the
// delay as it was.
void ApplyEditedDelay(const MacroEditState& edit, MacroTable& macros, std::string_view lineText);

// The repeat box: the number read from its text, clamped to 1..65535, and
// the text the box must show when it was corrected.
struct RepeatInput {
    int value;
    std::optional<std::string> correctedText;
};
RepeatInput ParseRepeatCount(std::string_view text);

// What the repeat box shows for macro m: its count, enabled, in repeat
// mode; "1", disabled, otherwise.
struct RepeatBox {
    std::string text;
    bool enabled;
};
RepeatBox RepeatBoxOf(const MacroTable& macros, int m);

// The macro selected after deleting macro j: the one above, or 0.
int SelectionAfterDelete(int j);
// The current macro kept inside a refilled macro list of lineCount lines.
int ClampCurrentMacro(int current, int lineCount);
