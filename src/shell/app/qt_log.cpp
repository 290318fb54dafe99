/*
 * Sends the program's log lines to four Qt logging categories. Wants() and Write() both find the
 * category through CategoryOf(), so a caller can ask beforehand whether a line would be shown and
 * get the answer that Write() will act on.
 */
#include "shell/app/qt_log.h"

#include <QLoggingCategory>
#include <QString>

#include <cstring>

namespace {

// Info and above by default: debug lines wait for --verbose.
Q_LOGGING_CATEGORY(kvoDevice, "kvo.device", QtInfoMsg)
Q_LOGGING_CATEGORY(kvoReport, "kvo.report", QtInfoMsg)
Q_LOGGING_CATEGORY(kvoApply, "kvo.apply", QtInfoMsg)
Q_LOGGING_CATEGORY(kvoAction, "kvo.action", QtInfoMsg)

const QLoggingCategory& CategoryOf(const char* name)
{
    if (std::strcmp(name, "report") == 0)
        return kvoReport();
    if (std::strcmp(name, "apply") == 0)
        return kvoApply();
    if (std::strcmp(name, "action") == 0)
        return kvoAction();
    // Serves "device" and also any name not matched above, so a line with an unknown category is
    // still logged.
    return kvoDevice();
}

}  // namespace

QtLog::QtLog(bool verbose)
{
    // The pattern matches all four categories but only their debug level.
    if (verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("kvo.*.debug=true"));
}

bool QtLog::Wants(const char* category, LogLevel level)
{
    const QLoggingCategory& c = CategoryOf(category);
    switch (level) {
    case LogLevel::Debug:
        return c.isDebugEnabled();
    case LogLevel::Warning:
        return c.isWarningEnabled();
    case LogLevel::Error:
        return c.isCriticalEnabled();
    }
    return false;
}

void QtLog::Write(const char* category, LogLevel level, const std::string& text)
{
    const QString line = QString::fromStdString(text);
    switch (level) {
    case LogLevel::Debug:
        // The macro checks the category itself, so Write() needs no prior Wants(); noquote() keeps
        // Qt from quoting and escaping the text.
        qCDebug(CategoryOf(category)).noquote() << line;
        break;
    case LogLevel::Warning:
        qCWarning(CategoryOf(category)).noquote() << line;
        break;
    case LogLevel::Error:
        qCCritical(CategoryOf(category)).noquote() << line;
        break;
    }
}
