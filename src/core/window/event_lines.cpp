#include "core/window/event_lines.h"

#include "core/window/key_names.h"

std::string FormatDelayLine(int delayMs)
{
    return "    " + std::to_string(delayMs) + "ms";
}

EventLines GetEventLines(const Texts* texts, const MacroRecord& record, int j)
{
    EventLines lines;
    if (j < 0 || j >= MACRO_EVENT_SLOTS)
        return lines;
    const MacroEvent& event = record.aEvent[j];
    if (j > 0)
        lines.delayLine = FormatDelayLine(record.awDelay[j - 1]);
    std::string name = GetKeyName(texts, event.byKey);
    if (event.byAction == MACRO_ACTION_PRESS) {
        lines.eventLine = "[↓]" + name;
        lines.counter = EventCounter::KeyDown;
    } else if (event.byAction == MACRO_ACTION_RELEASE) {
        lines.eventLine = "[↑]" + name;
        lines.counter = EventCounter::KeyUp;
    } else {
        lines.eventLine = name;
    }
    return lines;
}

std::vector<std::string> BuildEventListLines(const Texts* texts, const MacroRecord& record)
{
    std::vector<std::string> out;
    int count = record.byEventCount;
    if (count > 0)
        out.reserve(2 * static_cast<size_t>(count) - 1);
    for (int j = 0; j < count; ++j) {
        EventLines lines = GetEventLines(texts, record, j);
        if (lines.delayLine)
            out.push_back(*lines.delayLine);
        out.push_back(std::move(lines.eventLine));
    }
    return out;
}
