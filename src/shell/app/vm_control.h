// The control socket of --virtual-mouse=SOCKET: one command a line (press N,
// release N, unplug, plug, state), one answer line each, so tests and curious
// users can play the mouse's part.
#pragma once

#include <QObject>

#include <functional>
#include <string>

class QSocketNotifier;

class VirtualMouseControl : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<std::string(const std::string& line)>;
    VirtualMouseControl(Handler handler, QObject* parent = nullptr);
    ~VirtualMouseControl() override;
    // Listens at path. A socket file there that nobody listens on is left
    // over from an earlier run and is replaced; anything else at path (a
    // file, a folder, a link, a socket in use) stays untouched and makes
    // this fail. Empty on success, else why it failed, naming the path.
    std::string Listen(const std::string& path);

private:
    void Admit(int fd);

    Handler m_handler;
    std::string m_path;
    int m_listenFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
