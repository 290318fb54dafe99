// Runs the hidraw emulator (tools/hidraw-emu) for one test: a FUSE mount with
// the mouse's node, a folder of links the transport is pointed at, and the
// control socket. The mount is always taken down when the object goes, and
// the emulator also ends by itself when this process dies (it watches the
// pipe on its standard input).
#pragma once

#include "support/temp_dir.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class EmulatedMouse {
public:
    // Empty when the emulator can run here; else why not (for GTEST_SKIP).
    static std::string SkipReason();

    EmulatedMouse() = default;
    EmulatedMouse(const EmulatedMouse&) = delete;
    EmulatedMouse& operator=(const EmulatedMouse&) = delete;
    ~EmulatedMouse();

    // An emulator option for the next Start (such as --deny-write).
    void AddOption(const std::string& option) { m_options.push_back(option); }
    // Starts the emulator and waits until it is ready; false with the
    // reason in error when it did not come up within the timeout.
    bool Start(std::string& error, std::chrono::seconds timeout = std::chrono::seconds(10));
    void Stop();

    // One control command; the emulator's one-line answer (without the line
    // end), or "error: no answer" when none came within the timeout.
    std::string Command(const std::string& line, std::chrono::seconds timeout = std::chrono::seconds(5));

    const std::string& DeviceDir() const { return m_devDir; }
    std::string NodePath() const { return m_devDir + "/hidraw0"; }
    const std::string& MountDir() const { return m_mountDir; }

private:
    TempDir m_root;
    std::string m_rootDir;
    std::string m_mountDir;
    std::string m_devDir;
    std::string m_controlPath;
    pid_t m_pid = -1;
    int m_stdinFd = -1;
    std::vector<std::string> m_options;
};
