// Ports for tests. Each test builds the ports it needs and hands them to the
// Program (or to the function) it tests; the real file system fills in where
// a test names no file system of its own, so the core reads and writes files
// as in the program.
#pragma once

#include "core/ports.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// The real files, counting the reads and the replaces of one file (of every
// file when no path is given); with replaceError set, a replace of that file
// fails with that errno value and leaves the file as it was.
class CountingFileSystem : public FileSystem {
public:
    explicit CountingFileSystem(std::string path = {}) : watched(std::move(path)) { }
    std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes, int* error) override
    {
        reads += Watched(path);
        return RealFileSystem().ReadWholeFile(path, maxBytes, error);
    }
    bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error) override
    {
        if (Watched(path)) {
            ++replaces;
            if (replaceError) {
                if (error)
                    *error = replaceError;
                return false;
            }
        }
        return RealFileSystem().ReplaceFileAtomically(path, bytes, error);
    }
    void RemoveTemporaryFilesOf(const std::string& folder, std::string_view base) override
    {
        RealFileSystem().RemoveTemporaryFilesOf(folder, base);
    }
    PathState StateOf(const std::string& path) override { return RealFileSystem().StateOf(path); }
    std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) override
    {
        return RealFileSystem().Gb18030ToUtf8(bytes);
    }
    std::optional<std::string> Utf8ToGb18030(std::string_view text) override
    {
        return RealFileSystem().Utf8ToGb18030(text);
    }
    PathLocks::Held LockForUpdate(const std::string& path) override { return RealFileSystem().LockForUpdate(path); }

    bool Watched(const std::string& path) const { return watched.empty() || path == watched; }

    std::string watched;
    int reads = 0;
    int replaces = 0;
    int replaceError = 0;
};
