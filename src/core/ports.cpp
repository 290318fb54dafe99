/*
 * Keeps one process-wide copy of the ports; the log helpers look up its log port on each call and
 * do nothing while it is null.
 */
#include "core/ports.h"

namespace {
Ports g_ports;
}

Ports& GetPorts()
{
    return g_ports;
}
void SetPorts(const Ports& ports)
{
    g_ports = ports;
}

bool LogWants(const char* category, LogLevel level)
{
    Log* log = GetPorts().log;
    return log && log->Wants(category, level);
}

void LogLine(const char* category, LogLevel level, const std::string& text)
{
    if (Log* log = GetPorts().log; log && log->Wants(category, level))
        log->Write(category, level, text);
}
