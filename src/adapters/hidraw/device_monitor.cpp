#include "adapters/hidraw/device_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

std::string NormaliseDeviceDir(const std::string& deviceDir)
{
    std::string dir = deviceDir.empty() ? std::string(".") : deviceDir;
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

std::string HidrawNodePath(const std::string& deviceDir, const std::string& name)
{
    const std::string dir = NormaliseDeviceDir(deviceDir);
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool IsHidrawNodeName(const std::string& name)
{
    static constexpr char kPrefix[] = "hidraw";
    constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
    if (name.size() <= kPrefixLength || name.compare(0, kPrefixLength, kPrefix) != 0) {
        return false;
    }
    for (size_t i = kPrefixLength; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

namespace {

// Both watches share the thread: block in poll() on the watch and an
// eventfd that the destructor writes to, so an idle monitor costs nothing.
class PollingMonitor : public DeviceMonitor {
public:
    ~PollingMonitor() override { StopThread(); }

protected:
    bool StartThread(int watchFd)
    {
        m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_stopFd < 0) {
            return false;
        }
        m_watchFd = watchFd;
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    // Subclass destructors call this before their members go away.
    void StopThread()
    {
        if (m_thread.joinable()) {
            const uint64_t one = 1;
            ssize_t written;
            do {
                written = write(m_stopFd, &one, sizeof one);
            } while (written < 0 && errno == EINTR);
            m_thread.join();
        }
        if (m_stopFd >= 0) {
            close(m_stopFd);
            m_stopFd = -1;
        }
    }

    // Reads whatever the watch has ready and reports it.
    virtual void Drain() = 0;

private:
    void Run()
    {
        for (;;) {
            pollfd fds[2] = {{m_watchFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
            const int n = poll(fds, 2, -1);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (fds[1].revents != 0) {
                return;
            }
            if (fds[0].revents & (POLLERR | POLLNVAL)) {
                return;
            }
            if (fds[0].revents & POLLIN) {
                Drain();
            }
        }
    }

    int m_watchFd = -1;
    int m_stopFd = -1;
    std::thread m_thread;
};

class UdevMonitor : public PollingMonitor {
public:
    UdevMonitor(std::string deviceDir, Callback callback)
        : m_deviceDir(std::move(deviceDir)), m_callback(std::move(callback))
    { }

    ~UdevMonitor() override
    {
        StopThread();
        if (m_monitor != nullptr) {
            udev_monitor_unref(m_monitor);
        }
        if (m_udev != nullptr) {
            udev_unref(m_udev);
        }
    }

    bool Init()
    {
        m_udev = udev_new();
        if (m_udev == nullptr) {
            return false;
        }
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (m_monitor == nullptr) {
            return false;
        }
        if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0
            || udev_monitor_enable_receiving(m_monitor) < 0) {
            return false;
        }
        const int fd = udev_monitor_get_fd(m_monitor);
        return fd >= 0 && StartThread(fd);
    }

    bool UsesUdev() const override { return true; }

private:
    void Drain() override
    {
        while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            const char* action = udev_device_get_action(device);
            const char* sysname = udev_device_get_sysname(device);
            if (action != nullptr && sysname != nullptr && IsHidrawNodeName(sysname)) {
                // The node is reported under the folder's own spelling so
                // that it compares equal to the enumerated path.
                const std::string path = HidrawNodePath(m_deviceDir, sysname);
                if (std::strcmp(action, "add") == 0) {
                    m_callback(path, true);
                } else if (std::strcmp(action, "remove") == 0) {
                    m_callback(path, false);
                }
            }
            udev_device_unref(device);
        }
    }

    std::string m_deviceDir;
    Callback m_callback;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
};

class InotifyMonitor : public PollingMonitor {
public:
    InotifyMonitor(std::string deviceDir, Callback callback)
        : m_deviceDir(std::move(deviceDir)), m_callback(std::move(callback))
    { }

    ~InotifyMonitor() override
    {
        StopThread();
        if (m_fd >= 0) {
            close(m_fd);
        }
    }

    bool Init()
    {
        m_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (m_fd < 0) {
            return false;
        }
        if (inotify_add_watch(
                m_fd, m_deviceDir.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR)
            < 0) {
            return false;
        }
        return StartThread(m_fd);
    }

    bool UsesUdev() const override { return false; }

private:
    void Drain() override
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0) {
                return;  // EAGAIN: all read
            }
            for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || offset > n) {
                    continue;
                }
                const std::string name(event->name, strnlen(event->name, event->len));
                if (!IsHidrawNodeName(name)) {
                    continue;
                }
                const bool arrived = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
                const bool left = (event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
                if (arrived || left) {
                    m_callback(HidrawNodePath(m_deviceDir, name), arrived);
                }
            }
        }
    }

    std::string m_deviceDir;
    Callback m_callback;
    int m_fd = -1;
};

}  // namespace

std::unique_ptr<DeviceMonitor> DeviceMonitor::Start(const std::string& deviceDir, Callback callback)
{
    const std::string dir = NormaliseDeviceDir(deviceDir);
    if (dir == "/dev") {
        auto udevMonitor = std::make_unique<UdevMonitor>(dir, callback);
        if (udevMonitor->Init()) {
            return udevMonitor;
        }
        // Without udev (a container, a chroot) the folder itself still
        // shows nodes coming and going.
    }
    auto inotifyMonitor = std::make_unique<InotifyMonitor>(dir, std::move(callback));
    if (inotifyMonitor->Init()) {
        return inotifyMonitor;
    }
    return nullptr;
}
