// The control socket of the emulators: one command a line, one answer a line
// back, served on its own thread. The hidraw and the uinput emulator share it.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace hidraw_emu {

class ControlServer {
public:
    // handler answers one command line (without its line end).
    using Handler = std::function<std::string(const std::string& line)>;
    ControlServer(Handler handler, std::string path);
    ~ControlServer();

    bool Start();
    void Stop();

private:
    struct Client {
        int fd;
        std::string pending;
    };

    void Run();
    // Answers every complete line the client sent; false when it is gone.
    bool Serve(Client& client);

    Handler m_handler;
    std::string m_path;
    int m_listenFd = -1;
    int m_stopFd = -1;
    std::thread m_thread;
};

}  // namespace hidraw_emu
