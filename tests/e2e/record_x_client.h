// A plain X client for the recording tests: one window that takes the
// keyboard focus and logs the key events it receives.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// A plain X client with one window that has the keyboard focus and logs the
// key events it gets.
class OtherClient {
public:
    explicit OtherClient(const std::string& display)
    {
        m_display = XOpenDisplay(display.c_str());
        if (!m_display)
            return;
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(
            m_display, RootWindow(m_display, screen), 400, 300, 200, 150, 0, 0, WhitePixel(m_display, screen));
        XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapWindow(m_display, m_window);
        XEvent e;
        do {
            XNextEvent(m_display, &e);
        } while (e.type != MapNotify);
    }
    ~OtherClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ok() const { return m_display != nullptr; }

    void TakeFocus()
    {
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

    // The key events that arrived within waitMs: +keycode for a press,
    // -keycode for a release.
    std::vector<int> Keys(int waitMs)
    {
        std::vector<int> keys;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            XSync(m_display, False);
            while (XPending(m_display) > 0) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == KeyPress)
                    keys.push_back(static_cast<int>(e.xkey.keycode));
                else if (e.type == KeyRelease)
                    keys.push_back(-static_cast<int>(e.xkey.keycode));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return keys;
    }

private:
    Display* m_display = nullptr;
    Window m_window = 0;
};
