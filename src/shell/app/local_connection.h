// One accepted connection on a local (AF_UNIX) stream socket, served on the
// event loop without blocking: what arrives is read into Input() and
// announced by readyRead; what Write() cannot send at once waits in the
// connection and goes out when the socket takes it. Both the single-instance
// channel and the virtual mouse's control socket serve their clients so.
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <string>

class QSocketNotifier;

class LocalConnection : public QObject {
    Q_OBJECT
public:
    // Takes fd (connected, non-blocking). readAhead: what is read from the
    // socket before the bytes read so far are taken out of Input().
    LocalConnection(int fd, qsizetype readAhead, QObject* parent = nullptr);
    ~LocalConnection() override;  // closes the socket; what was not sent is dropped

    int Descriptor() const { return m_fd; }
    // Bytes read and not taken yet; the reader removes what it takes.
    QByteArray& Input() { return m_input; }
    // Sends what the socket takes now and keeps the rest for later; false
    // (nothing kept) when the connection is gone.
    bool Write(const QByteArray& bytes);
    // Bytes written and not sent yet.
    qsizetype Unsent() const { return m_output.size(); }
    // Reads what is waiting now (also when the notifier has not fired yet).
    void ReadNow();
    // Sends what the socket takes at once of what waits, then closes the
    // socket; no signal comes after it.
    void Abort();

signals:
    // New bytes are in Input().
    void readyRead();
    // The peer hung up or the socket failed; emitted once, on the turn of
    // the event loop after it was found (never inside Write()), after the
    // last readyRead. The connection stays an object until its owner deletes it.
    void closed();

private:
    void SendPending();
    void Lost();

    int m_fd = -1;
    qsizetype m_readAhead = 0;
    QByteArray m_input;
    QByteArray m_output;
    QSocketNotifier* m_reader = nullptr;
    QSocketNotifier* m_writer = nullptr;
    bool m_lost = false;
};

// Binds a new non-blocking socket to path (nothing may be there), lets only
// this user reach it (mode 0600) and listens. The descriptor, or -1 with
// *problem set to why not (naming the path).
int ListenLocal(const QByteArray& path, int backlog, std::string* problem);

// Takes every connection waiting on listenFd (non-blocking, close-on-exec)
// and hands each to admit. When accept() runs out of file descriptors or
// memory, notifier rests for a moment, so that it does not fire in a loop;
// callers wait in the backlog meanwhile.
void AcceptLocal(int listenFd, QSocketNotifier* notifier, const std::function<void(int fd)>& admit);
