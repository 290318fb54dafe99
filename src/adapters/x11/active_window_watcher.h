// Which program is in front, on X11: the root window's _NET_ACTIVE_WINDOW,
// watched through PropertyNotify on an X connection of its own, on a thread
// that sleeps in poll() on that connection until the window manager changes
// the property (no polling by time).
#pragma once

#include "core/profile/program_rules.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ActiveWindowWatcher {
public:
    // Called on the watcher's thread with the program of each new active
    // window (and once at start for the window active then).
    using Callback = std::function<void(const ActiveProgram&)>;

    ActiveWindowWatcher();
    ~ActiveWindowWatcher();
    ActiveWindowWatcher(const ActiveWindowWatcher&) = delete;
    ActiveWindowWatcher& operator=(const ActiveWindowWatcher&) = delete;

    // Connects to displayName (empty: $DISPLAY) and starts the thread. An
    // empty string when it runs, else why it cannot.
    std::string Start(const std::string& displayName, Callback callback);
    // Ends the thread and the connection; also done by the destructor.
    void Stop();

    // The programs of the top-level windows the window manager lists
    // (_NET_CLIENT_LIST), for the rules dialog; empty without one.
    static std::vector<ActiveProgram> RunningPrograms(const std::string& displayName);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The executable and comm of a process from /proc (empty when unknown).
void FillProcessFacts(int pid, ActiveProgram& program);
