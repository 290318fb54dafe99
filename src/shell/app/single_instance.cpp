#include "shell/app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {
constexpr int kConnectTimeoutMs = 500;
const char kShowCommand[] = "show\n";
// No request is longer (a path is at most PATH_MAX); more is no request.
constexpr qsizetype kMaxRequestBytes = 8192;
constexpr char kBufferProperty[] = "kvoRequestBuffer";

// True when the process at the other end of the socket runs as this user.
// The socket file is already the user's only (UserAccessOption); this check
// holds also where the runtime folder is missing and the socket sits in a
// shared /tmp.
bool PeerIsThisUser(const QLocalSocket* client)
{
    const qintptr fd = client->socketDescriptor();
    if (fd < 0)
        return false;
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == geteuid();
}
}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    if (QDir::isAbsolutePath(name)) {
        m_path = name;
    } else {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (dir.isEmpty())
            dir = QDir::tempPath();
        m_path = dir + "/" + name;
    }
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::DefaultSocketPath()
{
    return SingleInstance("CKVO_TarvoApp").SocketPath();
}

std::optional<std::string> SingleInstance::Ask(const QString& path, const std::string& line, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return std::nullopt;
    socket.write(QByteArray::fromStdString(line + "\n"));
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return "error: the running copy of the program did not take the command";
    // Bounded by the whole timeout, however the answer arrives in pieces.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray answer;
    while (!answer.contains('\n')) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return "error: the running copy of the program gave no answer in time";
        if (!socket.waitForReadyRead(static_cast<int>(left))) {
            if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
                return "error: the running copy of the program closed the connection without an answer";
            continue;
        }
        answer += socket.readAll();
    }
    return answer.left(answer.indexOf('\n')).toStdString();
}

void SingleInstance::SetRequestHandler(std::function<std::string(const std::string&)> handler)
{
    m_handler = std::move(handler);
}

bool SingleInstance::Claim()
{
    {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            probe.write(kShowCommand);
            probe.waitForBytesWritten(kConnectTimeoutMs);
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answered: a socket file left by a crashed run must not block us.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    // Only this user may connect: the socket file gets the user's access
    // only, so another user's process cannot drive the mouse or read the
    // status; each connection's peer is checked as well (PeerIsThisUser).
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // Without the socket we still run; a second copy could then start too,
        // which is better than refusing to drive the mouse at all.
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::Accept);
    return true;
}

void SingleInstance::Accept()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (!PeerIsThisUser(client)) {
            client->abort();
            client->deleteLater();
            continue;
        }
        connect(client, &QLocalSocket::readyRead, this, [this, client] { ReadFrom(client); });
        // What came with the connection is read at once.
        if (client->bytesAvailable() > 0)
            ReadFrom(client);
    }
}

void SingleInstance::ReadFrom(QLocalSocket* client)
{
    QByteArray buffer = client->property(kBufferProperty).toByteArray() + client->readAll();
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        const std::string line = buffer.left(end).toStdString();
        buffer.remove(0, end + 1);
        if (end > kMaxRequestBytes) {
            client->write("error: the request is too long\n");
        } else if (line == "show" || line == "show\r") {
            client->write("ok\n");
            emit showRequested();
        } else {
            m_queue.emplace_back(client, line);
        }
    }
    if (buffer.size() > kMaxRequestBytes) {
        client->write("error: the request is too long\n");
        client->disconnectFromServer();
        buffer.clear();
    }
    client->setProperty(kBufferProperty, buffer);
    AnswerQueued();
}

void SingleInstance::AnswerQueued()
{
    if (m_answering)
        return;
    m_answering = true;
    while (!m_queue.empty()) {
        auto [client, line] = std::move(m_queue.front());
        m_queue.pop_front();
        const std::string answer
            = m_handler ? m_handler(line) : std::string("error: the program is still starting, try again");
        // The caller may have given up meanwhile.
        if (client && client->state() == QLocalSocket::ConnectedState) {
            client->write(QByteArray::fromStdString(answer + "\n"));
            client->flush();
        }
    }
    m_answering = false;
}
