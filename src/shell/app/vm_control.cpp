#include "shell/app/vm_control.h"

#include "shell/app/local_connection.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A command is a short line; a longer one is cut into lines of this length,
// each answered as the command it is not.
constexpr qsizetype kMaxLineBytes = 4095;
// Answers a client has not read yet; one that sends on without reading is closed.
constexpr qsizetype kMaxUnreadAnswerBytes = 64 * 1024;
constexpr int kBacklog = 16;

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
    delete m_notifier;
    if (m_listenFd >= 0) {
        ::unlink(m_path.c_str());  // the socket is this run's
        ::close(m_listenFd);
    }
}

std::string VirtualMouseControl::Listen(const std::string& path)
{
    std::string error = ClearStaleSocket(path);
    if (!error.empty())
        return error;
    const int fd = ListenLocal(QByteArray::fromStdString(path), kBacklog, &error);
    if (fd < 0)
        return error;
    m_listenFd = fd;
    m_path = path;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this,
        [this] { AcceptLocal(m_listenFd, m_notifier, [this](int client) { Admit(client); }); });
    return {};
}

void VirtualMouseControl::Admit(int fd)
{
    // Who may connect is settled by the socket file's mode (this user's
    // only; the superuser, as always, passes).
    auto* client = new LocalConnection(fd, 4 * (kMaxLineBytes + 1), this);
    connect(client, &LocalConnection::closed, client, &QObject::deleteLater);
    connect(client, &LocalConnection::readyRead, this, [this, client] {
        QByteArray& input = client->Input();
        for (;;) {
            const qsizetype newline = input.indexOf('\n');
            qsizetype take = newline + 1;
            if (newline < 0 || newline >= kMaxLineBytes) {
                if (input.size() < kMaxLineBytes)
                    break;
                take = kMaxLineBytes;
            }
            const QByteArray line = input.left(take).trimmed();
            input.remove(0, take);
            if (!client->Write(QByteArray::fromStdString(m_handler(line.toStdString()) + "\n"))
                || client->Unsent() > kMaxUnreadAnswerBytes) {
                client->disconnect(this);
                client->Abort();
                client->deleteLater();
                return;
            }
        }
    });
    client->ReadNow();
}
