// A test client that plays the window manager for the profiles that follow
// the program in front: it makes windows of test programs (WM_CLASS and the
// program's pid, as a toolkit sets them) and points the root window's
// _NET_ACTIVE_WINDOW at one of them.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/types.h>

#include <string>

namespace e2e {

class TestClient {
public:
    explicit TestClient(const std::string& display) : m_display(XOpenDisplay(display.c_str())) { }
    ~TestClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Open() const { return m_display != nullptr; }

    Window Create(const char* instance, const char* cls, pid_t pid)
    {
        const Window w = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(cls)};
        XSetClassHint(m_display, w, &hint);
        const unsigned long value = static_cast<unsigned long>(pid);
        XChangeProperty(m_display, w, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(m_display, False);
        return w;
    }

    void Activate(Window w)
    {
        const unsigned long value = w;
        XChangeProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False),
            XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

}  // namespace e2e
