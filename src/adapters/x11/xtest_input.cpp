/*
 * Plays keys and mouse buttons into an X server as XTest events. A send takes the mutex, gets the
 * connection from DisplayLocked, turns its argument into an X key code or button number and
 * flushes the event at once. A key the server's keymap lacks gets a spare key code bound to its
 * symbol, which m_boundKeysyms remembers for later sends. The methods ending in Locked touch the
 * connection and the maps without locking, so their caller must hold m_mutex.
 */
#include "adapters/x11/xtest_input.h"

#include "adapters/x11/vk_keymap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <iterator>

XTestInputSink::XTestInputSink(std::string displayName) : m_displayName(std::move(displayName))
{ }

XTestInputSink::~XTestInputSink()
{
    if (m_display)
        XCloseDisplay(m_display);
}

_XDisplay* XTestInputSink::DisplayLocked()
{
    if (m_opened)
        return m_display;
    // Set before the attempt, so a failed open is not tried again and its message is printed once;
    // later calls return the null m_display.
    m_opened = true;
    Display* display = XOpenDisplay(m_displayName.empty() ? nullptr : m_displayName.c_str());
    if (!display) {
        std::fprintf(stderr, "kvo-tarvo: no X display; synthesised keys and clicks are dropped\n");
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "kvo-tarvo: the X server has no XTest; synthesised keys and clicks are dropped\n");
        XCloseDisplay(display);
        return nullptr;
    }
    // Our synthesised events must not be held back by another client's grab
    // of the server.
    XTestGrabControl(display, True);
    // Stored only once XTest is known to be there, so the destructor never closes a connection
    // that was closed above.
    m_display = display;
    return m_display;
}

// Needs a non-null m_display, so DisplayLocked must have succeeded first.
uint8_t XTestInputSink::KeycodeLocked(InputKey key)
{
    const uint8_t keycode = XKeycodeOfKey(m_display, key);
    if (keycode)
        return keycode;
    const uint32_t keysym = KeysymOfKey(key);
    if (!keysym)
        return 0;
    // A symbol bound earlier keeps its key code, so a release goes to the same code as its press
    // and no second spare is used up.
    if (auto it = m_boundKeysyms.find(keysym); it != m_boundKeysyms.end())
        return it->second;
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(m_display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    // Key codes 8 to 255 make 248 rows of perKeycode symbols each; row k starts at (k -
    // minKeycode) * perKeycode.
    const int count = maxKeycode - minKeycode + 1;
    KeySym* map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minKeycode), count, &perKeycode);
    if (!map)
        return 0;
    uint8_t spare = 0;
    // The highest key code without any symbol is the least likely to be on
    // a real keyboard.
    for (int k = maxKeycode; k >= minKeycode && !spare; --k) {
        bool empty = true;
        for (int level = 0; level < perKeycode; ++level)
            if (map[(k - minKeycode) * perKeycode + level] != NoSymbol)
                empty = false;
        // Codes given out here are skipped even when the fetched map shows them empty, as it would
        // after another program had reset the keymap.
        bool taken = false;
        for (const auto& bound : m_boundKeysyms)
            taken = taken || bound.second == k;
        if (empty && !taken && k < 256)
            spare = static_cast<uint8_t>(k);
    }
    XFree(map);
    if (!spare)
        return 0;
    KeySym symbol = keysym;
    XChangeKeyboardMapping(m_display, spare, 1, &symbol, 1);
    XSync(m_display, False);
    m_boundKeysyms[keysym] = spare;
    return spare;
}

bool XTestInputSink::Available()
{
    std::lock_guard lock(m_mutex);
    return DisplayLocked() != nullptr;
}

void XTestInputSink::SendKey(InputKey key, InputAction action)
{
    std::lock_guard lock(m_mutex);
    Display* display = DisplayLocked();
    if (!display)
        return;
    const uint8_t keycode = KeycodeLocked(key);
    if (!keycode) {
        const auto index = static_cast<size_t>(key);
        // One bit a key keeps the message to once a key. The range check comes first because
        // test() throws on an index past the end.
        if (index < m_reportedKeys.size() && !m_reportedKeys.test(index)) {
            m_reportedKeys.set(index);
            std::fprintf(stderr, "kvo-tarvo: the key %s has no key on this X server; dropped\n", KeyName(key));
        }
        return;
    }
    XTestFakeKeyEvent(display, keycode, action == InputAction::Press ? True : False, CurrentTime);
    // Xlib buffers requests, so without the flush the event could wait for some later call.
    XFlush(display);
}

void XTestInputSink::SendButton(MouseButton button, InputAction action)
{
    static constexpr unsigned kXButtons[] = {1, 3, 2};  // left, right, middle
    const auto index = static_cast<size_t>(button);
    if (index >= std::size(kXButtons))
        return;
    std::lock_guard lock(m_mutex);
    Display* display = DisplayLocked();
    if (!display)
        return;
    XTestFakeButtonEvent(display, kXButtons[index], action == InputAction::Press ? True : False, CurrentTime);
    XFlush(display);
}
