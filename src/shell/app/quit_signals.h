// The termination signals (SIGTERM, SIGINT, SIGHUP) end the program through
// its normal shutdown instead of killing it half-way: a macro could be
// holding a key on the X server and the mouse would stay in driver mode.
// The signals are blocked in every thread and read from a signalfd that the
// event loop watches.
#pragma once

#include <QObject>

class QSocketNotifier;

// Blocks the termination signals in the calling thread and so in every
// thread started after it. Call first thing in main, before Qt or anything
// else starts a thread; until a QuitSignalWatcher exists they stay pending.
void BlockQuitSignals();

class QuitSignalWatcher : public QObject {
    Q_OBJECT
public:
    // When no signalfd can be had the signals are unblocked again, so that
    // they at least end the program as they would without us.
    explicit QuitSignalWatcher(QObject* parent = nullptr);
    ~QuitSignalWatcher() override;

signals:
    // One of the signals arrived (signal number); it may come again.
    void quitRequested(int signal);

private:
    void ReadSignals();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
