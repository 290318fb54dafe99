/*
 * Shares one real file system, built on first use, with ports that name none.
 */
#include "support/test_ports.h"

#include "adapters/files/file_io.h"

FileSystem& RealFileSystem()
{
    static LinuxFileSystem files;
    return files;
}

Ports TestPorts(Ports ports)
{
    if (!ports.files)
        ports.files = &RealFileSystem();
    return ports;
}
