/*
 * Turns the termination signals into a Qt signal: blocked, they stay pending until the signalfd's
 * notifier wakes the event loop, and ReadSignals drains them and emits quitRequested.
 */
#include "shell/app/quit_signals.h"

#include <QSocketNotifier>

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

sigset_t QuitSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// Changes the calling thread's mask only. That is enough for a signal sent to the process, which
// needs just one thread that does not block it.
void UnblockQuitSignalsHere()
{
    const sigset_t set = QuitSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void BlockQuitSignals()
{
    const sigset_t set = QuitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignalWatcher::QuitSignalWatcher(QObject* parent) : QObject(parent)
{
    const sigset_t set = QuitSignals();
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        UnblockQuitSignalsHere();
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::ReadSignals);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    // Deleted by hand so that it goes before its descriptor is closed; as a child object it would
    // outlive this body.
    delete m_notifier;
    if (m_fd >= 0)
        close(m_fd);
}

void QuitSignalWatcher::ReadSignals()
{
    // Every pending signal is taken; the shutdown runs once whatever came
    // (a logout sends SIGTERM and SIGHUP together), and later ones find it
    // done.
    signalfd_siginfo info{};
    int first = 0;
    for (;;) {
        const ssize_t n = read(m_fd, &info, sizeof info);
        if (n < 0 && errno == EINTR)
            continue;
        // With nothing left, the non-blocking read fails and ends the loop; a blocking one would
        // stall the event loop here.
        if (n != static_cast<ssize_t>(sizeof info))
            break;
        if (first == 0)
            first = static_cast<int>(info.ssi_signo);
    }
    if (first != 0)
        emit quitRequested(first);
}
