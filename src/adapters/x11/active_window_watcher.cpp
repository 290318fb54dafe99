#include "adapters/x11/active_window_watcher.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The property's bytes; empty when the window or property is gone (an
// error reply, which xcb hands back instead of ending the program).
std::string Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    std::string bytes;
    if (reply) {
        const int length = xcb_get_property_value_length(reply);
        if (length > 0)
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<size_t>(length));
        std::free(reply);
    }
    return bytes;
}

uint32_t FirstCardinal(const std::string& bytes)
{
    uint32_t value = 0;
    if (bytes.size() >= sizeof value)
        std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

struct Atoms {
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t wmName = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;

    explicit Atoms(xcb_connection_t* c)
        : activeWindow(Atom(c, "_NET_ACTIVE_WINDOW")), wmPid(Atom(c, "_NET_WM_PID")),
          clientList(Atom(c, "_NET_CLIENT_LIST")), wmName(Atom(c, "_NET_WM_NAME")), utf8(Atom(c, "UTF8_STRING"))
    { }
};

ActiveProgram ProgramOf(xcb_connection_t* c, const Atoms& atoms, xcb_window_t window)
{
    ActiveProgram program;
    if (window == XCB_WINDOW_NONE)
        return program;
    // WM_CLASS: two NUL-ended strings, instance then class.
    const std::string wmClass = Property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const size_t nul = wmClass.find('\0');
    program.wmInstance = wmClass.substr(0, nul);
    if (nul != std::string::npos) {
        const std::string rest = wmClass.substr(nul + 1);
        program.wmClass = rest.substr(0, rest.find('\0'));
    }
    program.title = Property(c, window, atoms.wmName, atoms.utf8);
    if (program.title.empty())
        program.title = Property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    const uint32_t pid = FirstCardinal(Property(c, window, atoms.wmPid, XCB_ATOM_CARDINAL));
    if (pid > 0 && pid <= static_cast<uint32_t>(INT_MAX))
        FillProcessFacts(static_cast<int>(pid), program);
    return program;
}

}  // namespace

void FillProcessFacts(int pid, ActiveProgram& program)
{
    const std::string base = "/proc/" + std::to_string(pid);
    char target[PATH_MAX];
    const ssize_t n = readlink((base + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0)
        program.executable.assign(target, static_cast<size_t>(n));
    std::ifstream comm(base + "/comm");
    std::getline(comm, program.comm);
}

struct ActiveWindowWatcher::Impl {
    xcb_connection_t* connection = nullptr;
    int wake[2] = {-1, -1};
    std::thread thread;

    ~Impl()
    {
        if (connection)
            xcb_disconnect(connection);
        for (int fd : wake)
            if (fd >= 0)
                close(fd);
    }
};

ActiveWindowWatcher::ActiveWindowWatcher() = default;

ActiveWindowWatcher::~ActiveWindowWatcher()
{
    Stop();
}

std::string ActiveWindowWatcher::Start(const std::string& displayName, Callback callback)
{
    Stop();
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    impl->connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (!impl->connection || xcb_connection_has_error(impl->connection))
        return "no X display";
    if (pipe2(impl->wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return std::strerror(errno);
    xcb_connection_t* c = impl->connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return "no X screen";
    const xcb_window_t root = screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const int wakeFd = impl->wake[0];
    impl->thread = std::thread([c, root, wakeFd, callback = std::move(callback)] {
        const Atoms atoms(c);
        // Every change is reported, the same window again too: a switch held
        // back earlier (unsaved edits) is tried again when it comes back.
        auto report = [&] {
            const xcb_window_t active = FirstCardinal(Property(c, root, atoms.activeWindow, XCB_ATOM_WINDOW));
            callback(ProgramOf(c, atoms, active));
        };
        report();
        for (;;) {
            pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd, POLLIN, 0}};
            // Events read with earlier replies are already queued: look first.
            bool changed = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY
                    && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atoms.activeWindow)
                    changed = true;
                std::free(event);
            }
            if (changed) {
                report();
                continue;
            }
            if (xcb_connection_has_error(c))
                return;  // the X server went away
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
        }
    });
    m_impl = std::move(impl);
    return {};
}

void ActiveWindowWatcher::Stop()
{
    if (!m_impl)
        return;
    if (m_impl->thread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(m_impl->wake[1], &byte, 1);
        m_impl->thread.join();
    }
    m_impl.reset();
}

std::vector<ActiveProgram> ActiveWindowWatcher::RunningPrograms(const std::string& displayName)
{
    std::vector<ActiveProgram> programs;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return programs;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem) {
        const Atoms atoms(c);
        const std::string list = Property(c, screens.data->root, atoms.clientList, XCB_ATOM_WINDOW);
        for (size_t at = 0; at + 4 <= list.size(); at += 4) {
            xcb_window_t window = 0;
            std::memcpy(&window, list.data() + at, 4);
            ActiveProgram program = ProgramOf(c, atoms, window);
            if (!program.wmInstance.empty() || !program.executable.empty())
                programs.push_back(std::move(program));
        }
    }
    xcb_disconnect(c);
    return programs;
}
