// Runs the uinput emulator (tools/uinput-emu) for one test: a FUSE mount with
// one file, uinput, and its control socket. The emulator ends when the object
// goes, and also by itself when this process dies (it watches the pipe on its
// standard input); the mount is always taken down.
#pragma once

#include "support/temp_dir.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class EmulatedUinput {
public:
    // Empty when the emulator can run here; else why not (for GTEST_SKIP).
    static std::string SkipReason();

    EmulatedUinput() = default;
    EmulatedUinput(const EmulatedUinput&) = delete;
    EmulatedUinput& operator=(const EmulatedUinput&) = delete;
    ~EmulatedUinput();

    // Starts the emulator and waits until its file and socket answer; false
    // with the reason in error when they did not.
    bool Start(std::string& error);
    void Stop();

    // The file to give the program as --uinput-path.
    std::string Path() const { return m_mountDir + "/uinput"; }
    // One control command ("device", "events", "clear") and its answer.
    std::string Command(const std::string& line);
    // The events written so far, as TYPE:CODE:VALUE words.
    std::vector<std::string> Events();

private:
    TempDir m_root;
    std::string m_mountDir;
    std::string m_controlPath;
    pid_t m_pid = -1;
    int m_stdinFd = -1;
};
