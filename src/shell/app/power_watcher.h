// Tells the window when the machine wakes from sleep, so the profile can be
// written into the mouse again (the mouse forgets it while unpowered).
#pragma once

#include <QObject>

class PowerWatcher : public QObject {
    Q_OBJECT
public:
    explicit PowerWatcher(QObject* parent = nullptr);
    // False when there is no system bus or no logind: the program runs on
    // without the re-application after sleep.
    bool IsConnected() const { return m_connected; }

signals:
    void resumed();

private slots:
    void OnPrepareForSleep(bool goingToSleep);

private:
    bool m_connected = false;
};
