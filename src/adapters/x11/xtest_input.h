// The InputSink of real use on X11: key and mouse-button events are sent with
// the XTest extension over a connection of the sink's own, as if typed. Keys
// go by the key map (vk_keymap.h); the buttons are X's 1 (left), 3 (right)
// and 2 (middle).
#pragma once

#include "core/ports.h"

#include <bitset>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

struct _XDisplay;

class XTestInputSink : public InputSink {
public:
    // displayName empty: $DISPLAY. The connection opens on first use, so it
    // belongs to the thread that sends (the action thread).
    explicit XTestInputSink(std::string displayName = {});
    ~XTestInputSink() override;
    XTestInputSink(const XTestInputSink&) = delete;
    XTestInputSink& operator=(const XTestInputSink&) = delete;

    void SendKey(InputKey key, InputAction action) override;
    void SendButton(MouseButton button, InputAction action) override;

    // True when a display with XTest is there (opens the connection).
    bool Available();

private:
    _XDisplay* DisplayLocked();
    // X key code for the key: from the table, else a spare key code of the
    // server bound to the key's symbol (as xdotool does for keys the layout
    // lacks, such as F24); 0 when neither works.
    uint8_t KeycodeLocked(InputKey key);

    // Calls may come from the action thread and, at shutdown, the window
    // thread; one lock keeps the connection used by one thread at a time.
    std::mutex m_mutex;
    std::string m_displayName;
    _XDisplay* m_display = nullptr;
    bool m_opened = false;
    std::bitset<static_cast<size_t>(InputKey::Count)> m_reportedKeys;
    std::map<uint32_t, uint8_t> m_boundKeysyms;
};
