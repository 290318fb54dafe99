// The control socket of --virtual-mouse=SOCKET: one command a line (press N,
// release N, unplug, plug, state), one answer line each, so tests and curious
// users can play the mouse's part.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QLocalServer;

class VirtualMouseControl : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<std::string(const std::string& line)>;
    VirtualMouseControl(Handler handler, QObject* parent = nullptr);
    ~VirtualMouseControl() override;
    // Listens at path (a stale socket file there is replaced). False on failure.
    bool Listen(const QString& path);

private:
    Handler m_handler;
    QLocalServer* m_server = nullptr;
    QString m_path;
};
