/*
 * Answers text commands over a local socket: each complete line a client sends goes to the
 * handler, whose answer returns with a newline.
 */
#include "app/vm_control.h"

#include <QLocalServer>
#include <QLocalSocket>

VirtualMouseControl::VirtualMouseControl(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

VirtualMouseControl::~VirtualMouseControl()
{
    if (m_server)
        m_server->close();
}

bool VirtualMouseControl::Listen(const QString& path)
{
    // On Unix, a leftover socket file would make listen() fail.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    // Takes effect only when set before listen(): only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return false;
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // One readyRead may bring several lines or half of one; an unfinished line stays
                // buffered until its newline arrives.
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
    return true;
}
