// Serves the control socket: accepts clients and answers each command line with the handler's reply.
#include "hidraw-emu/control_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace hidraw_emu {

// Runs a line-based command service on a Unix stream socket from one background thread. Start
// opens the listening socket and an eventfd before launching Run, which polls both together with
// the connected clients. Serve collects a client's bytes and passes each finished line to the
// handler, which therefore runs on this thread. Stop signals the eventfd, joins the thread and
// only then closes the descriptors that Run was polling.
ControlServer::ControlServer(Handler handler, std::string path) : m_handler(std::move(handler)), m_path(std::move(path))
{ }

ControlServer::~ControlServer()
{
    Stop();
}

bool ControlServer::Start()
{
    if (m_path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        std::fprintf(stderr, "%s: control socket path too long\n", program_invocation_short_name);
        return false;
    }
    // A failure from here on leaves whatever was opened in the members, and Stop closes it.
    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_listenFd < 0 || m_stopFd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
    // A socket file left by an earlier run would make bind fail with EADDRINUSE.
    unlink(m_path.c_str());
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listenFd, 8) != 0) {
        std::fprintf(stderr, "%s: cannot listen on %s: %s\n", program_invocation_short_name, m_path.c_str(),
            std::strerror(errno));
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void ControlServer::Stop()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        // The eventfd becomes readable, which ends the poll in Run even though it waits without a
        // timeout.
        [[maybe_unused]] const ssize_t ignored = write(m_stopFd, &one, sizeof one);
        m_thread.join();
    }
    for (int fd : {m_listenFd, m_stopFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    m_listenFd = m_stopFd = -1;
    if (!m_path.empty()) {
        unlink(m_path.c_str());
    }
}

void ControlServer::Run()
{
    std::vector<Client> clients;
    for (;;) {
        std::vector<pollfd> fds = {{m_stopFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        for (const Client& client : clients) {
            fds.push_back({client.fd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents != 0) {
            break;
        }
        // Client i sits at fds[i + 2], behind the two fixed entries. Going backwards keeps that
        // mapping: erasing client 1 of three moves client 2 down, but that one has already been
        // handled.
        for (size_t i = clients.size(); i-- > 0;) {
            if (fds[i + 2].revents != 0 && !Serve(clients[i])) {
                close(clients[i].fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Accepting comes after the client loop because a new client has no entry in this round's
        // fds.
        if (fds[1].revents & POLLIN) {
            const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients.push_back({fd, {}});
            }
        }
    }
    for (const Client& client : clients) {
        close(client.fd);
    }
}

bool ControlServer::Serve(Client& client)
{
    char buffer[512];
    const ssize_t n = read(client.fd, buffer, sizeof buffer);
    if (n <= 0) {
        // End of stream or a real error drops the client, while an interrupted read keeps it.
        return n < 0 && errno == EINTR;
    }
    client.pending.append(buffer, static_cast<size_t>(n));
    if (client.pending.size() > 4096) {
        return false;  // not a command client
    }
    size_t end;
    // One read may hold several lines or part of one. With "plug\r\nsta", "plug" is answered and
    // "sta" waits in pending for the rest.
    while ((end = client.pending.find('\n')) != std::string::npos) {
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string answer = m_handler(line) + "\n";
        // MSG_NOSIGNAL turns a write to a closed client into an error instead of a SIGPIPE, which
        // would by default end the process.
        if (send(client.fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace hidraw_emu
