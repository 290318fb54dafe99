// The text lines that one macro event adds to the event list of the advanced
// page. Pure: the list box and the counters it raises live in the shell.
#pragma once

#include "core/macros/macro.h"

#include <optional>
#include <string>
#include <vector>

class Texts;

enum class EventCounter {
    None,
    KeyDown,
    KeyUp
};

struct EventLines {
    // "    %dms" with the delay of the previous event; none for the first.
    std::optional<std::string> delayLine;
    // "[↓]name" for a press, "[↑]name" for a release, the bare name otherwise.
    std::string eventLine;
    // Which of the editor's keyDownCount / keyUpCount the line raises.
    EventCounter counter = EventCounter::None;
};

// Lines of event j of record; previous delay read from slot j - 1. An index
// outside 0..254 gives empty lines. The key names are in the language of
// texts (null: the source texts).
EventLines GetEventLines(const Texts* texts, const MacroRecord& record, int j);

// "    %dms" for one delay.
std::string FormatDelayLine(int delayMs);

// Every line the event list shows for a record: 2n - 1 lines for n events
// (event k at line 2k, delay k at line 2k + 1).
std::vector<std::string> BuildEventListLines(const Texts* texts, const MacroRecord& record);
