// What the fuzz targets share: files served from memory (the encodings
// through the real converter), an input sink that keeps which keys and
// buttons are held, and the split of one input into several files.
#pragma once

#include "core/ports.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Files in a map; nothing touches the disk. GB18030 goes through the Linux
// adapter's converter, as in the program.
class MemoryFiles : public FileSystem {
public:
    std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes, int* error) override;
    bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error) override;
    void RemoveTemporaryFilesOf(const std::string&, std::string_view) override { }
    PathState StateOf(const std::string& path) override;
    std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) override;
    std::optional<std::string> Utf8ToGb18030(std::string_view text) override;
    PathLocks::Held LockForUpdate(const std::string& path) override { return m_updates.Lock(path); }

    std::map<std::string, std::string> files;

private:
    PathLocks m_updates;
};

// Keeps what is held down now: the input keys and the three mouse buttons.
// A press of a held key changes nothing, as on X.
class HeldInputSink : public InputSink {
public:
    void SendKey(InputKey key, InputAction action) override;
    void SendButton(MouseButton button, InputAction action) override;

    bool AnyHeld() const { return m_keys.any() || m_buttons.any(); }
    // What is held, for the message of a failed check.
    std::string Describe() const;

private:
    std::bitset<256> m_keys;
    std::bitset<3> m_buttons;  // left, right, middle
};

// A window that is not there: messages are dropped, window-thread work runs
// at once on the caller's thread.
class NoWindow : public Ui {
public:
    void MessageBox(const std::string&) override { }
    void SaveFailed(const SaveFailure&) override { }
    void Invalidate() override { }
    void RunOnWindowThread(std::function<void()> work) override { work(); }
};

// The parts of data between lines that hold only "=====" (the seeds stay
// readable text files). Always at least one part.
std::vector<std::string_view> SplitParts(std::string_view data);

// Prints what failed and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz
