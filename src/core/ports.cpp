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
