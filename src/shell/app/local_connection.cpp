/*
 * Moves bytes between a non-blocking Unix stream socket and two in-memory buffers, and opens and
 * accepts such sockets. Socket notifiers drive both directions: the read one fills the input up to
 * the read-ahead limit, the write one drains what an earlier send left over. A hang-up or a hard
 * error found in either direction ends in the same lost state, which stops both notifiers and
 * queues one closing signal. The descriptor itself stays open until an abort or the destructor.
 */
#include "shell/app/local_connection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// After accept() ran out of file descriptors or memory, the next try.
constexpr int kAcceptPauseMs = 200;

}  // namespace

LocalConnection::LocalConnection(int fd, qsizetype readAhead, QObject* parent)
    : QObject(parent), m_fd(fd), m_readAhead(readAhead)
{
    m_reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_writer = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // Off until bytes wait: a socket with room in its send buffer counts as writable and would
    // wake the event loop again and again.
    m_writer->setEnabled(false);
    connect(m_reader, &QSocketNotifier::activated, this, &LocalConnection::ReadNow);
    connect(m_writer, &QSocketNotifier::activated, this, &LocalConnection::SendPending);
}

LocalConnection::~LocalConnection()
{
    // The notifiers go before the descriptor they watch.
    delete m_reader;
    delete m_writer;
    if (m_fd >= 0)
        ::close(m_fd);
}

void LocalConnection::ReadNow()
{
    if (m_lost)
        return;
    bool got = false;
    bool hungUp = false;
    char chunk[4096];
    while (m_input.size() < m_readAhead) {
        // Caps each read so the input never passes the limit: with a read-ahead of 10000 and empty
        // input, the reads ask for at most 4096, 4096 and 1808 bytes.
        const size_t room = std::min(sizeof chunk, static_cast<size_t>(m_readAhead - m_input.size()));
        const ssize_t n = ::recv(m_fd, chunk, room, MSG_DONTWAIT);
        if (n > 0) {
            m_input.append(chunk, n);
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        hungUp = true;  // end of stream or an error
        break;
    }
    // A full read-ahead waits for the reader to take from it; the socket
    // stays readable, so the notifier comes back for the rest.
    if (got)
        emit readyRead();
    // After readyRead, so that the last bytes are announced before the loss.
    if (hungUp)
        Lost();
}

bool LocalConnection::Write(const QByteArray& bytes)
{
    if (m_lost)
        return false;
    m_output += bytes;
    SendPending();
    return !m_lost;
}

void LocalConnection::SendPending()
{
    while (!m_output.isEmpty() && !m_lost) {
        // MSG_NOSIGNAL turns a write to a departed peer into an EPIPE error; SIGPIPE would by
        // default end the process.
        const ssize_t n
            = ::send(m_fd, m_output.constData(), static_cast<size_t>(m_output.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            m_output.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        m_output.clear();
        Lost();
    }
    m_writer->setEnabled(!m_output.isEmpty() && !m_lost);
}

void LocalConnection::Abort()
{
    SendPending();
    m_lost = true;
    m_reader->setEnabled(false);
    m_writer->setEnabled(false);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void LocalConnection::Lost()
{
    if (m_lost)
        return;
    m_lost = true;
    m_reader->setEnabled(false);
    m_writer->setEnabled(false);
    // On the next turn, so that a Write() or a readyRead handler never finds
    // its connection closed under it.
    QMetaObject::invokeMethod(
        this, [this] { emit closed(); }, Qt::QueuedConnection);
}

int ListenLocal(const QByteArray& path, int backlog, std::string* problem)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is refused too, which leaves room for the terminating zero that the cleared
    // address supplies.
    if (static_cast<size_t>(path.size()) >= sizeof address.sun_path) {
        *problem = "the socket path " + path.toStdString() + " is too long";
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The order matters: clients cannot connect before listen(), and by then the mode is already
    // 0600.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(path.constData(), 0600) != 0 || ::listen(fd, backlog) != 0) {
        *problem = "cannot listen on " + path.toStdString() + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

void AcceptLocal(int listenFd, QSocketNotifier* notifier, const std::function<void(int fd)>& admit)
{
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd);
            continue;
        }
        // An aborted connection concerns one client only, so the next in the queue is tried.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        notifier->setEnabled(false);
        // With the notifier as context object, the timer's call is dropped if the notifier is
        // deleted first.
        QTimer::singleShot(kAcceptPauseMs, notifier, [notifier] { notifier->setEnabled(true); });
        return;
    }
}
