// The Log port over Qt's logging categories kvo.device, kvo.report,
// kvo.apply and kvo.action. Their debug lines are off unless --verbose (or
// QT_LOGGING_RULES) turns them on; warnings and errors always show.
#pragma once

#include "core/ports.h"

class QtLog : public Log {
public:
    // verbose turns on the debug lines of every kvo category.
    explicit QtLog(bool verbose);

    bool Wants(const char* category, LogLevel level) override;
    void Write(const char* category, LogLevel level, const std::string& text) override;
};
