// kvo-hidraw-emu: serves the virtual mouse as a hidraw node through FUSE, so
// that the real hidraw transport can be tested without the hardware.
//
//   kvo-hidraw-emu --mount=DIR [--links=DIR] [--control=SOCKET] [--node=NAME]
//                  [--input-length=N] [--feature-length=N] [--allow-other]
//                  [--watch-stdin]
//
// DIR (an existing empty folder) gets one regular file NAME (default
// hidraw0) while the mouse is plugged in. With --links, a symbolic link of
// the same name in that folder follows the node, so an inotify watch on the
// folder sees the mouse arrive and leave (a FUSE server cannot announce new
// files to inotify). The control socket takes one command a line: press N,
// release N, unplug, plug, state (the virtual mouse's answers) and log (the
// feature reports received, hex, separated by spaces). "ready" is printed on
// standard output once everything is in place. SIGINT, SIGTERM and, with
// --watch-stdin, the end of standard input unmount and end the program.
#define FUSE_USE_VERSION 35

#include "hidraw-emu/emulated_descriptor.h"
#include "platform/sim/virtual_mouse.h"

#include <fuse_lowlevel.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr fuse_ino_t ROOT_INO = FUSE_ROOT_ID;
constexpr uint32_t BUS_USB_ID = 0x03;
// hidraw keeps this many unread reports per reader and drops older ones.
constexpr size_t MAX_QUEUED_REPORTS = 64;
constexpr char DEVICE_NAME[] = "KVO Tarvo emulated mouse";

struct Options {
    std::string mount;
    std::string links;
    std::string control;
    std::string node = "hidraw0";
    size_t inputLength = 8;
    size_t featureLength = 8;
    bool allowOther = false;
    bool watchStdin = false;
};

// One open of the node. A file opened before an unplug stays dead: parked
// reads end with EIO, every later call with ENODEV.
struct OpenFile {
    fuse_ino_t ino = 0;
    bool dead = false;
    std::deque<std::vector<uint8_t>> queued;
    std::deque<fuse_req_t> parkedReads;
    fuse_pollhandle* pollHandle = nullptr;
};

// Replies and notifications collected under the lock and sent after it, so
// that no write to /dev/fuse ever happens while the lock is held.
struct Outbox {
    std::vector<std::pair<fuse_req_t, std::vector<uint8_t>>> data;
    std::vector<std::pair<fuse_req_t, int>> errors;
    std::vector<fuse_pollhandle*> polls;

    void Send() {
        for (auto& [req, bytes] : data) {
            fuse_reply_buf(req, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        for (auto& [req, error] : errors) {
            fuse_reply_err(req, error);
        }
        for (fuse_pollhandle* ph : polls) {
            fuse_lowlevel_notify_poll(ph);
            fuse_pollhandle_destroy(ph);
        }
    }
};

class Emulator {
public:
    explicit Emulator(const Options& options)
        : m_options(options),
          m_model(VirtualMouseModel::Config{options.inputLength, options.featureLength}),
          m_descriptor(EmulatedMouseDescriptor(options.inputLength, options.featureLength)) {
        m_model.SetEmit([this](const std::vector<uint8_t>& report) { Deliver(report); });
        m_model.SetPlugHandler([this](bool plugged) { plugged ? PlugNode() : UnplugNode(); });
    }

    VirtualMouseModel& Model() { return m_model; }

    std::string HandleCommand(const std::string& line) {
        if (line == "log") {
            return LogLine();
        }
        return m_model.HandleCommand(line);
    }

    void CreateLink() {
        if (m_options.links.empty()) {
            return;
        }
        const std::string link = m_options.links + "/" + m_options.node;
        const std::string target = m_options.mount + "/" + m_options.node;
        unlink(link.c_str());
        if (symlink(target.c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "kvo-hidraw-emu: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        }
    }

    void RemoveLink() {
        if (!m_options.links.empty()) {
            unlink((m_options.links + "/" + m_options.node).c_str());
        }
    }

    // ------------------------------------------------------------ FUSE ops

    void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
        fuse_ino_t ino = 0;
        {
            std::lock_guard lock(m_mutex);
            if (parent == ROOT_INO && m_plugged && m_options.node == name) {
                ino = m_nodeIno;
            }
        }
        if (ino == 0) {
            fuse_reply_err(req, ENOENT);
            return;
        }
        fuse_entry_param entry{};
        entry.ino = ino;
        // No caching: an unplugged node must vanish at once.
        entry.attr_timeout = 0;
        entry.entry_timeout = 0;
        FillAttr(ino, entry.attr);
        fuse_reply_entry(req, &entry);
    }

    void GetAttr(fuse_req_t req, fuse_ino_t ino) {
        if (ino != ROOT_INO && !IsCurrentNode(ino)) {
            fuse_reply_err(req, ENOENT);
            return;
        }
        struct stat attr {};
        FillAttr(ino, attr);
        fuse_reply_attr(req, &attr, 0);
    }

    void ReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset) {
        if (ino != ROOT_INO) {
            fuse_reply_err(req, ENOTDIR);
            return;
        }
        std::vector<std::pair<std::string, fuse_ino_t>> entries = {{".", ROOT_INO}, {"..", ROOT_INO}};
        {
            std::lock_guard lock(m_mutex);
            if (m_plugged) {
                entries.emplace_back(m_options.node, m_nodeIno);
            }
        }
        std::vector<char> buffer(size);
        size_t used = 0;
        for (size_t i = static_cast<size_t>(std::max<off_t>(offset, 0)); i < entries.size(); ++i) {
            struct stat attr {};
            attr.st_ino = entries[i].second;
            attr.st_mode = entries[i].second == ROOT_INO ? S_IFDIR : S_IFREG;
            const size_t need = fuse_add_direntry(req, buffer.data() + used, size - used, entries[i].first.c_str(),
                                                  &attr, static_cast<off_t>(i + 1));
            if (need > size - used) {
                break;
            }
            used += need;
        }
        fuse_reply_buf(req, buffer.data(), used);
    }

    void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
        if (ino == ROOT_INO) {
            fuse_reply_err(req, EISDIR);
            return;
        }
        uint64_t handle = 0;
        {
            std::lock_guard lock(m_mutex);
            if (!m_plugged || ino != m_nodeIno) {
                handle = 0;
            } else {
                handle = ++m_lastHandle;
                m_files[handle].ino = ino;
            }
        }
        if (handle == 0) {
            fuse_reply_err(req, ENODEV);
            return;
        }
        fi->fh = handle;
        // Without direct_io the kernel's page cache answers reads with 0
        // bytes at once instead of asking us.
        fi->direct_io = 1;
        fi->nonseekable = 1;
        fi->keep_cache = 0;
        fuse_reply_open(req, fi);
    }

    void Release(fuse_req_t req, fuse_file_info* fi) {
        Outbox out;
        fuse_pollhandle* pollHandle = nullptr;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_files.find(fi->fh);
            if (it != m_files.end()) {
                for (fuse_req_t parked : it->second.parkedReads) {
                    out.errors.emplace_back(parked, EIO);
                }
                pollHandle = it->second.pollHandle;
                m_files.erase(it);
            }
        }
        out.Send();
        if (pollHandle != nullptr) {
            fuse_pollhandle_destroy(pollHandle);
        }
        fuse_reply_err(req, 0);
    }

    void Read(fuse_req_t req, size_t size, fuse_file_info* fi) {
        // A read that is interrupted before it is parked must not be parked;
        // the session runs on one thread, so nothing can interrupt between
        // this registration and the check below.
        fuse_req_interrupt_func(req, &Emulator::OnInterrupt, this);
        std::vector<uint8_t> report;
        int error = 0;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_files.find(fi->fh);
            if (it == m_files.end() || it->second.dead) {
                error = ENODEV;
            } else if (!it->second.queued.empty()) {
                report = std::move(it->second.queued.front());
                it->second.queued.pop_front();
                report.resize(std::min(report.size(), size));
            } else if (fi->flags & O_NONBLOCK) {
                error = EAGAIN;
            } else if (fuse_req_interrupted(req)) {
                error = EINTR;
            } else {
                it->second.parkedReads.push_back(req);
                m_readSizes[req] = size;
                return;
            }
        }
        if (error != 0) {
            fuse_reply_err(req, error);
        } else {
            fuse_reply_buf(req, reinterpret_cast<const char*>(report.data()), report.size());
        }
    }

    void Write(fuse_req_t req, size_t size, fuse_file_info* fi) {
        // The mouse has no output reports; the kernel's answer for a report
        // the device refuses is EPIPE.
        (void)size;
        fuse_reply_err(req, IsLive(fi->fh) ? EPIPE : ENODEV);
    }

    void Poll(fuse_req_t req, fuse_file_info* fi, fuse_pollhandle* ph) {
        unsigned revents = 0;
        fuse_pollhandle* old = nullptr;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_files.find(fi->fh);
            if (it == m_files.end() || it->second.dead) {
                revents = POLLERR | POLLHUP;
                old = ph;  // nothing will ever wake this one
            } else {
                revents = POLLOUT | (it->second.queued.empty() ? 0 : POLLIN);
                if (ph != nullptr) {
                    old = it->second.pollHandle;
                    it->second.pollHandle = ph;
                }
            }
        }
        if (old != nullptr) {
            fuse_pollhandle_destroy(old);
        }
        fuse_reply_poll(req, revents);
    }

    void Ioctl(fuse_req_t req, unsigned int cmd, fuse_file_info* fi, unsigned flags, const void* inBuf,
               size_t inSize, size_t outSize) {
        if (flags & FUSE_IOCTL_COMPAT) {
            fuse_reply_err(req, ENOSYS);
            return;
        }
        if (!IsLive(fi->fh)) {
            fuse_reply_err(req, ENODEV);
            return;
        }
        if (_IOC_TYPE(cmd) != 'H') {
            fuse_reply_err(req, ENOTTY);
            return;
        }
        const auto* in = static_cast<const uint8_t*>(inBuf);
        switch (_IOC_NR(cmd)) {
        case _IOC_NR(HIDIOCGRDESCSIZE): {
            const int size = static_cast<int>(m_descriptor.size());
            fuse_reply_ioctl(req, 0, &size, sizeof size);
            return;
        }
        case _IOC_NR(HIDIOCGRDESC): {
            hidraw_report_descriptor descriptor{};
            descriptor.size = static_cast<uint32_t>(m_descriptor.size());
            std::memcpy(descriptor.value, m_descriptor.data(), m_descriptor.size());
            fuse_reply_ioctl(req, 0, &descriptor, std::min(outSize, sizeof descriptor));
            return;
        }
        case _IOC_NR(HIDIOCGRAWINFO): {
            hidraw_devinfo info{};
            info.bustype = BUS_USB_ID;
            info.vendor = static_cast<int16_t>(0x18F8);
            info.product = static_cast<int16_t>(0x0F99);
            fuse_reply_ioctl(req, 0, &info, sizeof info);
            return;
        }
        case _IOC_NR(HIDIOCGRAWNAME(0)): {
            std::vector<char> name(outSize, 0);
            std::strncpy(name.data(), DEVICE_NAME, outSize > 0 ? outSize - 1 : 0);
            fuse_reply_ioctl(req, static_cast<int>(std::strlen(name.data()) + (outSize > 0 ? 1 : 0)), name.data(),
                             name.size());
            return;
        }
        case _IOC_NR(HIDIOCSFEATURE(0)): {
            if (in == nullptr || inSize == 0) {
                fuse_reply_err(req, EINVAL);
                return;
            }
            if (!m_model.ReceiveFeature(in, inSize)) {
                // A report the mouse does not take stalls the control pipe.
                fuse_reply_err(req, EPIPE);
                return;
            }
            {
                std::lock_guard lock(m_mutex);
                m_lastFeature[in[0]] = std::vector<uint8_t>(in, in + inSize);
            }
            fuse_reply_ioctl(req, static_cast<int>(inSize), in, std::min(inSize, outSize));
            return;
        }
        case _IOC_NR(HIDIOCGFEATURE(0)): {
            if (in == nullptr || inSize == 0 || in[0] != 0x07) {
                fuse_reply_err(req, EINVAL);
                return;
            }
            std::vector<uint8_t> report(m_options.featureLength, 0);
            report[0] = 0x07;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_lastFeature.find(0x07);
                if (it != m_lastFeature.end()) {
                    std::copy_n(it->second.begin(), std::min(it->second.size(), report.size()), report.begin());
                }
            }
            report.resize(std::min(report.size(), outSize));
            fuse_reply_ioctl(req, static_cast<int>(report.size()), report.data(), report.size());
            return;
        }
        default:
            fuse_reply_err(req, ENOTTY);
            return;
        }
    }

    static void OnInterrupt(fuse_req_t req, void* data) {
        auto* self = static_cast<Emulator*>(data);
        bool found = false;
        {
            std::lock_guard lock(self->m_mutex);
            for (auto& [handle, file] : self->m_files) {
                auto it = std::find(file.parkedReads.begin(), file.parkedReads.end(), req);
                if (it != file.parkedReads.end()) {
                    file.parkedReads.erase(it);
                    self->m_readSizes.erase(req);
                    found = true;
                    break;
                }
            }
        }
        // Whoever takes a parked read out of its list answers it.
        if (found) {
            fuse_reply_err(req, EINTR);
        }
    }

    void Shutdown() {
        Outbox out;
        {
            std::lock_guard lock(m_mutex);
            for (auto& [handle, file] : m_files) {
                for (fuse_req_t parked : file.parkedReads) {
                    out.errors.emplace_back(parked, EIO);
                }
                file.parkedReads.clear();
            }
            m_readSizes.clear();
        }
        out.Send();
    }

private:
    void FillAttr(fuse_ino_t ino, struct stat& attr) {
        attr.st_ino = ino;
        attr.st_uid = getuid();
        attr.st_gid = getgid();
        if (ino == ROOT_INO) {
            attr.st_mode = S_IFDIR | 0755;
            attr.st_nlink = 2;
        } else {
            // A regular file: FUSE forwards the hidraw ioctls of one
            // without special mount options, a device node it would not.
            attr.st_mode = S_IFREG | 0666;
            attr.st_nlink = 1;
        }
    }

    bool IsCurrentNode(fuse_ino_t ino) {
        std::lock_guard lock(m_mutex);
        return m_plugged && ino == m_nodeIno;
    }

    bool IsLive(uint64_t handle) {
        std::lock_guard lock(m_mutex);
        auto it = m_files.find(handle);
        return it != m_files.end() && !it->second.dead;
    }

    // Every open file gets every report, as every hidraw reader does.
    void Deliver(const std::vector<uint8_t>& report) {
        Outbox out;
        {
            std::lock_guard lock(m_mutex);
            if (!m_plugged) {
                return;
            }
            for (auto& [handle, file] : m_files) {
                if (file.dead) {
                    continue;
                }
                if (!file.parkedReads.empty()) {
                    fuse_req_t req = file.parkedReads.front();
                    file.parkedReads.pop_front();
                    std::vector<uint8_t> bytes = report;
                    auto size = m_readSizes.find(req);
                    if (size != m_readSizes.end()) {
                        bytes.resize(std::min(bytes.size(), size->second));
                        m_readSizes.erase(size);
                    }
                    out.data.emplace_back(req, std::move(bytes));
                    continue;
                }
                if (file.queued.size() >= MAX_QUEUED_REPORTS) {
                    file.queued.pop_front();
                }
                file.queued.push_back(report);
                if (file.pollHandle != nullptr) {
                    out.polls.push_back(std::exchange(file.pollHandle, nullptr));
                }
            }
        }
        out.Send();
    }

    void UnplugNode() {
        Outbox out;
        {
            std::lock_guard lock(m_mutex);
            m_plugged = false;
            for (auto& [handle, file] : m_files) {
                file.dead = true;
                file.queued.clear();
                for (fuse_req_t parked : file.parkedReads) {
                    out.errors.emplace_back(parked, EIO);
                    m_readSizes.erase(parked);
                }
                file.parkedReads.clear();
                if (file.pollHandle != nullptr) {
                    out.polls.push_back(std::exchange(file.pollHandle, nullptr));
                }
            }
        }
        RemoveLink();
        out.Send();
    }

    void PlugNode() {
        {
            std::lock_guard lock(m_mutex);
            m_plugged = true;
            // A new inode, so nothing opened on the old node reaches the new.
            ++m_nodeIno;
        }
        CreateLink();
    }

    std::string LogLine() {
        std::string line;
        for (const VirtualMouseModel::LoggedReport& report : m_model.Log()) {
            if (!line.empty()) {
                line += ' ';
            }
            if (!report.accepted) {
                line += '!';
            }
            for (uint8_t byte : report.bytes) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                line += kHex[byte >> 4];
                line += kHex[byte & 0x0F];
            }
        }
        return line.empty() ? "-" : line;
    }

    const Options m_options;
    VirtualMouseModel m_model;
    const std::vector<uint8_t> m_descriptor;

    std::mutex m_mutex;
    bool m_plugged = true;
    fuse_ino_t m_nodeIno = ROOT_INO + 1;
    uint64_t m_lastHandle = 0;
    std::map<uint64_t, OpenFile> m_files;
    std::map<fuse_req_t, size_t> m_readSizes;
    std::map<uint8_t, std::vector<uint8_t>> m_lastFeature;
};

Emulator& Emu(fuse_req_t req) { return *static_cast<Emulator*>(fuse_req_userdata(req)); }

const fuse_lowlevel_ops kOps = [] {
    fuse_lowlevel_ops ops{};
    ops.lookup = [](fuse_req_t req, fuse_ino_t parent, const char* name) { Emu(req).Lookup(req, parent, name); };
    ops.getattr = [](fuse_req_t req, fuse_ino_t ino, fuse_file_info*) { Emu(req).GetAttr(req, ino); };
    ops.readdir = [](fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
        Emu(req).ReadDir(req, ino, size, offset);
    };
    ops.open = [](fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) { Emu(req).Open(req, ino, fi); };
    ops.release = [](fuse_req_t req, fuse_ino_t, fuse_file_info* fi) { Emu(req).Release(req, fi); };
    ops.read = [](fuse_req_t req, fuse_ino_t, size_t size, off_t, fuse_file_info* fi) {
        Emu(req).Read(req, size, fi);
    };
    ops.write = [](fuse_req_t req, fuse_ino_t, const char*, size_t size, off_t, fuse_file_info* fi) {
        Emu(req).Write(req, size, fi);
    };
    ops.poll = [](fuse_req_t req, fuse_ino_t, fuse_file_info* fi, fuse_pollhandle* ph) {
        Emu(req).Poll(req, fi, ph);
    };
    ops.ioctl = [](fuse_req_t req, fuse_ino_t, unsigned int cmd, void*, fuse_file_info* fi, unsigned flags,
                   const void* inBuf, size_t inSize, size_t outSize) {
        Emu(req).Ioctl(req, cmd, fi, flags, inBuf, inSize, outSize);
    };
    return ops;
}();

// ------------------------------------------------------------ control socket

class ControlServer {
public:
    ControlServer(Emulator& emulator, std::string path) : m_emulator(emulator), m_path(std::move(path)) {}
    ~ControlServer() { Stop(); }

    bool Start() {
        if (m_path.size() >= sizeof(sockaddr_un{}.sun_path)) {
            std::fprintf(stderr, "kvo-hidraw-emu: control socket path too long\n");
            return false;
        }
        m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_listenFd < 0 || m_stopFd < 0) {
            return false;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        unlink(m_path.c_str());
        if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listenFd, 8) != 0) {
            std::fprintf(stderr, "kvo-hidraw-emu: cannot listen on %s: %s\n", m_path.c_str(), std::strerror(errno));
            return false;
        }
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    void Stop() {
        if (m_thread.joinable()) {
            const uint64_t one = 1;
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

private:
    struct Client {
        int fd;
        std::string pending;
    };

    void Run() {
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
            for (size_t i = clients.size(); i-- > 0;) {
                if (fds[i + 2].revents != 0 && !Serve(clients[i])) {
                    close(clients[i].fd);
                    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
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

    // Answers every complete line the client sent; false when it is gone.
    bool Serve(Client& client) {
        char buffer[512];
        const ssize_t n = read(client.fd, buffer, sizeof buffer);
        if (n <= 0) {
            return n < 0 && errno == EINTR;
        }
        client.pending.append(buffer, static_cast<size_t>(n));
        if (client.pending.size() > 4096) {
            return false;  // not a command client
        }
        size_t end;
        while ((end = client.pending.find('\n')) != std::string::npos) {
            std::string line = client.pending.substr(0, end);
            client.pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::string answer = m_emulator.HandleCommand(line) + "\n";
            if (send(client.fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) {
                return false;
            }
        }
        return true;
    }

    Emulator& m_emulator;
    std::string m_path;
    int m_listenFd = -1;
    int m_stopFd = -1;
    std::thread m_thread;
};

bool ParseLength(const std::string& text, size_t& value) {
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < 2 || parsed > 256) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&arg](const char* prefix) -> const char* {
            const size_t n = std::strlen(prefix);
            return arg.compare(0, n, prefix) == 0 ? arg.c_str() + n : nullptr;
        };
        if (const char* v = value("--mount=")) {
            options.mount = v;
        } else if (const char* v = value("--links=")) {
            options.links = v;
        } else if (const char* v = value("--control=")) {
            options.control = v;
        } else if (const char* v = value("--node=")) {
            options.node = v;
        } else if (const char* v = value("--input-length=")) {
            if (!ParseLength(v, options.inputLength)) return false;
        } else if (const char* v = value("--feature-length=")) {
            if (!ParseLength(v, options.featureLength)) return false;
        } else if (arg == "--allow-other") {
            options.allowOther = true;
        } else if (arg == "--watch-stdin") {
            options.watchStdin = true;
        } else {
            return false;
        }
    }
    const bool plainName = !options.node.empty() && options.node.find('/') == std::string::npos &&
                           options.node != "." && options.node != "..";
    return !options.mount.empty() && plainName;
}

pthread_t g_mainThread;

// Ends the session loop: the signal interrupts its read of /dev/fuse.
void StopSessionLoop() { pthread_kill(g_mainThread, SIGTERM); }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: kvo-hidraw-emu --mount=DIR [--links=DIR] [--control=SOCKET] [--node=NAME]\n"
                     "                      [--input-length=N] [--feature-length=N] [--allow-other] [--watch-stdin]\n");
        return 2;
    }
    // The links point at the mount, so they must not depend on the folder
    // the emulator was started in.
    if (char* real = realpath(options.mount.c_str(), nullptr)) {
        options.mount = real;
        std::free(real);
    }

    // Threads started below inherit a mask without the stop signals, so
    // they always reach the session loop's thread.
    g_mainThread = pthread_self();
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Emulator emulator(options);

    std::vector<std::string> argStrings = {"kvo-hidraw-emu"};
    if (options.allowOther) {
        argStrings.insert(argStrings.end(), {"-o", "allow_other"});
    }
    std::vector<char*> fuseArgv;
    for (std::string& s : argStrings) {
        fuseArgv.push_back(s.data());
    }
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(fuseArgv.size()), fuseArgv.data());
    fuse_session* session = fuse_session_new(&args, &kOps, sizeof kOps, &emulator);
    if (session == nullptr) {
        return 1;
    }
    if (fuse_session_mount(session, options.mount.c_str()) != 0) {
        fuse_session_destroy(session);
        return 1;
    }

    ControlServer control(emulator, options.control);
    if (!options.control.empty() && !control.Start()) {
        fuse_session_unmount(session);
        fuse_session_destroy(session);
        return 1;
    }

    std::thread stdinWatch;
    int stdinStopFd = -1;
    if (options.watchStdin) {
        stdinStopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        stdinWatch = std::thread([stdinStopFd] {
            for (;;) {
                pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stdinStopFd, POLLIN, 0}};
                if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                    return;
                }
                if (fds[1].revents != 0) {
                    return;
                }
                if (fds[0].revents != 0) {
                    char buffer[256];
                    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
                    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                        StopSessionLoop();
                        return;
                    }
                }
            }
        });
    }

    emulator.CreateLink();
    if (fuse_set_signal_handlers(session) != 0) {
        return 1;
    }
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);

    const int result = fuse_session_loop(session);

    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    emulator.RemoveLink();
    control.Stop();
    if (stdinWatch.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = write(stdinStopFd, &one, sizeof one);
        stdinWatch.join();
        close(stdinStopFd);
    }
    emulator.Shutdown();
    fuse_remove_signal_handlers(session);
    fuse_session_unmount(session);
    fuse_session_destroy(session);
    return result < 0 ? 1 : 0;
}
