// Ports for tests. Each test builds the ports it needs and hands them to the
// Program (or to the function) it tests; the real file system fills in where
// a test names no file system of its own, so the core reads and writes files
// as in the program.
#pragma once

#include "core/ports.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The Linux file system the program uses.
FileSystem& RealFileSystem();

// ports with the real file system filled in where it names none.
Ports TestPorts(Ports ports = {});

// A transport that forwards to another one, so that a test can put a new
// mouse (or none) in while the connection keeps the port it was built with.
class ForwardingTransport : public HidTransport {
public:
    HidTransport* target = nullptr;
    std::vector<std::optional<HidInterfaceInfo>> Enumerate() override
    {
        return target ? target->Enumerate() : std::vector<std::optional<HidInterfaceInfo>>{};
    }
    std::unique_ptr<HidHandle> Open(const HidInterfaceInfo& iface, HidAccess access) override
    {
        return target ? target->Open(iface, access) : nullptr;
    }
    void SetChangeCallback(ChangeCallback callback) override
    {
        if (target)
            target->SetChangeCallback(std::move(callback));
    }
};
