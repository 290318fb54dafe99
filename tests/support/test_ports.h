// Ports for tests. Every test binary starts with the real file system
// installed (see test_main.cpp), so that the core reads and writes files as in
// the program; a test that sets its fakes does so through SetTestPorts or
// ScopedPorts, which keep the file system unless the test names another.
#pragma once

#include "core/ports.h"

// The Linux file system the program installs at start-up.
FileSystem& RealFileSystem();

// SetPorts with the real file system filled in where ports names none.
void SetTestPorts(Ports ports);

// Sets ports for the scope (as SetTestPorts) and restores the ones found before.
class ScopedPorts {
public:
    explicit ScopedPorts(const Ports& ports = {});
    ~ScopedPorts();
    ScopedPorts(const ScopedPorts&) = delete;
    ScopedPorts& operator=(const ScopedPorts&) = delete;

private:
    Ports m_saved;
};
