#include "core/macros/macro_edit.h"

#include "core/profile/ini_file.h"

#include <algorithm>

int g_nEventRow = 0;
int g_nEventScrollPos = 0;
int g_nCtxRowCount = 0;
int g_nCtxSel = 0;
int g_nCtxMacro = 0;
int g_nCtxEvent = 0;
int g_nKeyDownCount = 0;
int g_nKeyUpCount = 0;

void ResetMacroEditState() {
    g_nEventRow = 0;
    g_nEventScrollPos = 0;
    g_nCtxRowCount = 0;
    g_nCtxSel = 0;
    g_nCtxMacro = 0;
    g_nCtxEvent = 0;
    g_nKeyDownCount = 0;
    g_nKeyUpCount = 0;
}

int LastEventRow(int m) {
    if (m < 0 || m >= MAX_MACROS) return 0;
    int n = g_aMacro[m].byEventCount;
    return n > 0 ? 2 * n - 2 : 0;
}

int EventRowAt(int lineHeight, int scrollPos, int pointY, int listTop) {
    if (lineHeight == 0) return 0;
    long long num = static_cast<long long>(lineHeight) * scrollPos + pointY - listTop;
    return static_cast<int>(num / lineHeight);
}

bool BeginEventContextMenu(int lineHeight, int scrollPos, int pointY, int listTop, bool pointInList,
                           int eventLineCount) {
    g_nEventScrollPos = scrollPos;
    int row = EventRowAt(lineHeight, scrollPos, pointY, listTop);
    g_nEventRow = row;
    g_nCtxRowCount = eventLineCount;
    return pointInList && (row < eventLineCount || eventLineCount == 0);
}

void EndEventContextMenu(int eventListSelection, int macroListSelection) {
    g_nCtxSel = eventListSelection;
    g_nCtxMacro = std::min(macroListSelection, MAX_MACROS - 1);
    g_nCtxEvent = g_nCtxSel / 2;  // truncates toward zero: no selection (-1) gives 0
}

std::optional<InsertCommand> InsertCommandOf(int commandId) {
    static constexpr uint8_t kKeys[] = {MACRO_KEY_LBUTTON, MACRO_KEY_RBUTTON, MACRO_KEY_MBUTTON};
    InsertWhere where;
    int offset;
    if (commandId >= 32802 && commandId <= 32807) {
        where = InsertWhere::Before;
        offset = commandId - 32802;
    } else if (commandId >= 32809 && commandId <= 32814) {
        where = InsertWhere::After;
        offset = commandId - 32809;
    } else {
        return std::nullopt;
    }
    uint8_t action = offset % 2 == 0 ? MACRO_ACTION_PRESS : MACRO_ACTION_RELEASE;
    return InsertCommand{kKeys[offset / 2], action, where};
}

EditOutcome InsertContextEvent(const InsertCommand& command, bool recording, bool macroSelected,
                               int eventLineCount) {
    // A macro index the table does not hold (no selection) cannot be edited.
    if (recording || !macroSelected || g_nCtxMacro < 0 || g_nCtxMacro >= MAX_MACROS) return EditOutcome::Ignored;
    bool after = command.where == InsertWhere::After;
    int pos = g_nCtxEvent;
    if (after) pos = eventLineCount == 0 ? 0 : g_nCtxEvent + 1;
    if (!InsertMacroEvent(g_nCtxMacro, pos, command.key, command.action)) return EditOutcome::Overflow;
    g_nEventRow += 2;
    if (after && eventLineCount == 0) g_nEventRow = 0;
    return EditOutcome::Done;
}

EditOutcome DeleteContextEvent(bool recording, bool macroSelected) {
    if (recording || !macroSelected || g_nCtxMacro < 0 || g_nCtxMacro >= MAX_MACROS) return EditOutcome::Ignored;
    DeleteMacroEvent(g_nCtxMacro, g_nCtxEvent);
    g_nEventRow = g_nEventRow > 2 ? g_nEventRow - 2 : 0;
    return EditOutcome::Done;
}

bool CanModifyDelay(bool recording) {
    return !recording && g_nCtxRowCount != 0 && g_nEventRow > 0 && g_nEventRow % 2 == 1;
}

void ApplyEditedDelay(std::string_view lineText) {
    size_t ms = lineText.find("ms");
    if (ms != std::string_view::npos) lineText = lineText.substr(0, ms);
    SetMacroDelay(g_nCtxMacro, g_nCtxEvent, WtoI(lineText));
}

RepeatInput ParseRepeatCount(std::string_view text) {
    int v = WtoI(text);
    if (v < 1) return {1, "1"};
    if (v > 65535) return {65535, "65535"};
    return {v, std::nullopt};
}

RepeatBox RepeatBoxOf(int m) {
    if (m < 0 || m >= MAX_MACROS) return {"1", false};
    MacroRecord r = CopyMacro(m);
    if (r.byRepeatMode == 1) return {std::to_string(GetMacroRepeatCount(r)), true};
    return {"1", false};
}

int SelectionAfterDelete(int j) { return j > 0 ? j - 1 : 0; }

int ClampCurrentMacro(int current, int lineCount) { return std::min(current, std::max(lineCount - 1, 0)); }
