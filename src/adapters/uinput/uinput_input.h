// The InputSink of Wayland sessions: one virtual keyboard-and-mouse device
// made through uinput, so that synthesised keys and clicks reach every
// program the compositor serves, not only X11 programs under XWayland. Keys
// go by the key map's evdev codes (vk_keymap.h), the buttons as BTN_LEFT,
// BTN_RIGHT and BTN_MIDDLE.
#pragma once

#include "core/ports.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// The name the virtual device shows in the compositor and in evtest.
inline constexpr const char* kUinputDeviceName = "KVO Tarvo virtual input";

class UinputInputSink : public InputSink {
public:
    explicit UinputInputSink(std::string path = "/dev/uinput");
    ~UinputInputSink() override;
    UinputInputSink(const UinputInputSink&) = delete;
    UinputInputSink& operator=(const UinputInputSink&) = delete;

    // Opens the path and creates the device with every key of the key table
    // and the three mouse buttons. Empty on success, else why it failed
    // (the system's error text).
    std::string Create();
    bool Created();

    void SendKey(InputKey key, InputAction action) override;
    void SendButton(MouseButton button, InputAction action) override;

private:
    // One EV_KEY event and the SYN_REPORT that closes it.
    void SendKeyLocked(uint16_t code, bool press);

    // Calls come from the action thread and, at shutdown, the window thread.
    std::mutex m_mutex;
    std::string m_path;
    int m_fd = -1;
    std::bitset<static_cast<size_t>(InputKey::Count)> m_reportedKeys;
    bool m_reportedWriteError = false;
};
