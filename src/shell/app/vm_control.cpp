/*
 * Serves a local socket on which each line a client sends gets one answer line. Listen clears a
 * leftover socket file from the path, opens the server and wires up its clients; from then on the
 * event loop delivers their lines to the handler given at construction, and its return value goes
 * back to the same client. A client's socket is deleted once it disconnects.
 */
#include "shell/app/vm_control.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Frees path for a new socket when what is there is a stale socket; empty
// when path is free now, else why it is not.
std::string ClearStaleSocket(const std::string& path)
{
    sockaddr_un addr{};
    // The ending zero must fit too: with Linux's 108-byte sun_path, 107 characters pass and 108
    // are refused.
    if (path.size() >= sizeof addr.sun_path)
        return path + ": the path is too long for a socket";
    struct stat st { };
    // lstat looks at a link itself, so a link to a socket fails the socket test below and is kept.
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return path + ": " + std::strerror(errno);
    }
    if (!S_ISSOCK(st.st_mode))
        return path + " exists and is not a socket; it is left as it is";
    // A socket someone accepts connections on belongs to a running program.
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return path + ": " + std::strerror(errno);
    const int connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Saved at once, since close may overwrite errno.
    const int err = errno;
    close(fd);
    if (connected == 0)
        return path + " is a socket another program listens on";
    // Only a refused connection is taken to mean that nobody listens; after another error the file
    // stays.
    if (err != ECONNREFUSED)
        return path + ": " + std::strerror(err);
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return path + ": cannot remove the stale socket: " + std::strerror(errno);
    return {};
}

}  // namespace

VirtualMouseControl::VirtualMouseControl(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{ }

VirtualMouseControl::~VirtualMouseControl()
{
    if (m_server)
        m_server->close();
}

std::string VirtualMouseControl::Listen(const std::string& path)
{
    std::string error = ClearStaleSocket(path);
    if (!error.empty())
        return error;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(QString::fromStdString(path)))
        return path + ": " + m_server->errorString().toStdString();
    m_path = QString::fromStdString(path);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // One signal may bring several lines or half of one; an unfinished line stays in
                // the socket's buffer until its newline arrives.
                while (client->canReadLine()) {
                    // A line longer than this is no command; it is answered as one.
                    const QByteArray line = client->readLine(4096).trimmed();
                    const std::string answer = m_handler(line.toStdString());
                    client->write(QByteArray::fromStdString(answer + "\n"));
                }
                client->flush();
            });
        }
    });
    return {};
}
