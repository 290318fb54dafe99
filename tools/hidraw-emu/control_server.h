// The control socket: one command a line to the emulator, one answer a line back, served on its own thread.
#pragma once

#include "hidraw-emu/emulator.h"

#include <string>
#include <thread>

namespace hidraw_emu {

class ControlServer {
public:
    ControlServer(Emulator& emulator, std::string path);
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

    Emulator& m_emulator;
    std::string m_path;
    int m_listenFd = -1;
    int m_stopFd = -1;
    std::thread m_thread;
};

}  // namespace hidraw_emu
