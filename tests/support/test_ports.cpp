#include "support/test_ports.h"

#include "adapters/linux/file_io.h"

FileSystem& RealFileSystem()
{
    static LinuxFileSystem files;
    return files;
}

void SetTestPorts(Ports ports)
{
    if (!ports.files)
        ports.files = &RealFileSystem();
    SetPorts(ports);
}

ScopedPorts::ScopedPorts(const Ports& ports) : m_saved(GetPorts())
{
    SetTestPorts(ports);
}

ScopedPorts::~ScopedPorts()
{
    SetPorts(m_saved);
}
