#include "core/macros/macro_edit.h"

#include "core/profile/ini_file.h"

#include <algorithm>

int LastEventRow(const MacroTable& macros, int m)
{
    if (m < 0 || m >= MAX_MACROS)
        return 0;
    int n = macros.Record(m).byEventCount;
    return n > 0 ? 2 * n - 2 : 0;
}

int EventRowAt(int lineHeight, int scrollPos, int pointY, int listTop)
{
    if (lineHeight == 0)
        return 0;
    // Computed in 64 bits so the product cannot overflow. Height 16, scroll 5, y 50 and top 10
    // give 120 / 16, which is row 7.
    long long num = static_cast<long long>(lineHeight) * scrollPos + pointY - listTop;
    return static_cast<int>(num / lineHeight);
}

bool BeginEventContextMenu(
    MacroEditState& edit, int lineHeight, int scrollPos, int pointY, int listTop, bool pointInList, int eventLineCount)
{
    edit.eventScrollPos = scrollPos;
    int row = EventRowAt(lineHeight, scrollPos, pointY, listTop);
    edit.eventRow = row;
    edit.contextRowCount = eventLineCount;
    return pointInList && (row < eventLineCount || eventLineCount == 0);
}

void EndEventContextMenu(MacroEditState& edit, int eventListSelection, int macroListSelection)
{
    edit.contextSelection = eventListSelection;
    // Only the upper end is capped; -1 for no selection passes through, and the insert and delete
    // commands refuse it.
    edit.contextMacro = std::min(macroListSelection, MAX_MACROS - 1);
    edit.contextEvent = edit.contextSelection / 2;  // truncates toward zero: no selection (-1) gives 0
}

std::optional<InsertCommand> InsertCommandOf(MenuCommand command)
{
    static constexpr uint8_t kKeys[] = {MACRO_KEY_LBUTTON, MACRO_KEY_RBUTTON, MACRO_KEY_MBUTTON};
    const int n = static_cast<int>(command);
    InsertWhere where;
    int offset;
    if (command >= MenuCommand::LeftPressBefore && command <= MenuCommand::MiddleReleaseBefore) {
        where = InsertWhere::Before;
        offset = n - static_cast<int>(MenuCommand::LeftPressBefore);
    } else if (command >= MenuCommand::LeftPressAfter && command <= MenuCommand::MiddleReleaseAfter) {
        where = InsertWhere::After;
        offset = n - static_cast<int>(MenuCommand::LeftPressAfter);
    } else {
        return std::nullopt;
    }
    uint8_t action = offset % 2 == 0 ? MACRO_ACTION_PRESS : MACRO_ACTION_RELEASE;
    return InsertCommand{kKeys[offset / 2], action, where};
}

EditOutcome InsertContextEvent(MacroEditState& edit, MacroTable& macros, const InsertCommand& command, bool recording,
    bool macroSelected, int eventLineCount)
{
    // A macro index the table does not hold (no selection) cannot be edited.
    if (recording || !macroSelected || edit.contextMacro < 0 || edit.contextMacro >= MAX_MACROS)
        return EditOutcome::Ignored;
    bool after = command.where == InsertWhere::After;
    int pos = edit.contextEvent;
    // In an empty list contextEvent + 1 would lie past the end and InsertEvent would refuse it, so
    // the first event goes to 0.
    if (after)
        pos = eventLineCount == 0 ? 0 : edit.contextEvent + 1;
    if (!macros.InsertEvent(edit.contextMacro, pos, command.key, command.action))
        return EditOutcome::Overflow;
    // One event is two lines, so the row keeps its kind, event or delay.
    edit.eventRow += 2;
    if (after && eventLineCount == 0)
        edit.eventRow = 0;
    return EditOutcome::Done;
}

EditOutcome DeleteContextEvent(MacroEditState& edit, MacroTable& macros, bool recording, bool macroSelected)
{
    if (recording || !macroSelected || edit.contextMacro < 0 || edit.contextMacro >= MAX_MACROS)
        return EditOutcome::Ignored;
    macros.DeleteEvent(edit.contextMacro, edit.contextEvent);
    // Row 5 becomes 3; rows 0 to 2 become 0, so the row never turns negative.
    edit.eventRow = edit.eventRow > 2 ? edit.eventRow - 2 : 0;
    return EditOutcome::Done;
}

bool CanModifyDelay(const MacroEditState& edit, bool recording)
{
    // Odd rows are the delay lines.
    return !recording && edit.contextRowCount != 0 && edit.eventRow > 0 && edit.eventRow % 2 == 1;
}

void ApplyEditedDelay(const MacroEditState& edit, MacroTable& macros, std::string_view lineText)
{
    size_t ms = lineText.find("ms");
    if (ms != std::string_view::npos)
        lineText = lineText.substr(0, ms);
    macros.SetDelay(edit.contextMacro, edit.contextEvent, WtoI(lineText));
}

RepeatInput ParseRepeatCount(std::string_view text)
{
    int v = WtoI(text);
    if (v < 1)
        return {1, "1"};
    if (v > 65535)
        return {65535, "65535"};
    return {v, std::nullopt};
}

RepeatBox RepeatBoxOf(const MacroTable& macros, int m)
{
    if (m < 0 || m >= MAX_MACROS)
        return {"1", false};
    const MacroRecord& r = macros.Record(m);
    // Only mode 1 counts as repeating; any other value shows the disabled box.
    if (r.byRepeatMode == 1)
        return {std::to_string(GetMacroRepeatCount(r)), true};
    return {"1", false};
}

int SelectionAfterDelete(int j)
{
    return j > 0 ? j - 1 : 0;
}

int ClampCurrentMacro(int current, int lineCount)
{
    // The inner max keeps the limit at 0 for an empty list. Current 5 with 3 lines gives 2.
    return std::min(current, std::max(lineCount - 1, 0));
}
