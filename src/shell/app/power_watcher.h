// Tells the window when the machine wakes from sleep, so the profile can be
// written into the mouse again (the mouse forgets it while unpowered). The
// watch begins with Start(): connecting to the system bus and adding the
// match rule are round trips the window's first frame need not wait for.
#pragma once

#include <QObject>

class PowerWatcher : public QObject {
    Q_OBJECT
public:
    explicit PowerWatcher(QObject* parent = nullptr) : QObject(parent) { }
    // Connects to logind's PrepareForSleep; later calls do nothing.
    void Start();
    // False before Start(), and when there is no system bus or no logind: the program runs on
    // without the re-application after sleep.
    bool IsConnected() const { return m_connected; }

signals:
    void resumed();

private slots:
    void SleepStateChanged(bool goingToSleep);

private:
    bool m_started = false;
    bool m_connected = false;
};
