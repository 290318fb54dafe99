// Only one copy of the program may drive the mouse. The first copy listens on
// a local socket in the user's runtime folder; a second copy connects, asks
// the first to show its window, and exits.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: a plain name (placed in the runtime folder) or an absolute path.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first copy (it now listens). False when
    // another copy answered; that copy has been asked to show its window.
    bool Claim();
    QString SocketPath() const { return m_path; }

    static QString DefaultSocketPath();

signals:
    // A second start asked this copy to show and restore its window.
    void showRequested();

private:
    QString m_path;
    QLocalServer* m_server = nullptr;
};
