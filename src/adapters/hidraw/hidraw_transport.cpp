#include "adapters/hidraw/hidraw_transport.h"

#include "adapters/hidraw/device_monitor.h"
#include "core/device/hid_descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) { }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~Fd() { Reset(); }
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Reset()
    {
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
};

Fd OpenNode(const std::string& path, int flags)
{
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return Fd(fd);
}

struct NodeInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    HidDescriptorInfo descriptor;
};

// Vendor, product and the parsed report descriptor of an open node.
bool ReadNodeInfo(int fd, NodeInfo& info)
{
    hidraw_devinfo devinfo{};
    if (ioctl(fd, HIDIOCGRAWINFO, &devinfo) < 0) {
        return false;
    }
    info.vendorId = static_cast<uint16_t>(devinfo.vendor);
    info.productId = static_cast<uint16_t>(devinfo.product);

    int size = 0;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 || static_cast<size_t>(size) > HID_DESCRIPTOR_MAX_BYTES) {
        return false;
    }
    hidraw_report_descriptor descriptor{};
    descriptor.size = static_cast<uint32_t>(size);
    if (ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) {
        return false;
    }
    // The node may answer with fewer bytes than it announced; never trust
    // more than the buffer holds.
    const size_t length = std::min<size_t>(descriptor.size, sizeof descriptor.value);
    info.descriptor = ParseReportDescriptor(descriptor.value, length);
    return info.descriptor.ok;
}

// Longer feature reports than any HID device uses; the ioctl's size field
// could not carry much more.
constexpr size_t kMaxFeatureLength = 4096;

// A refusal by the node's permissions, which the udev rule fixes.
bool IsDeniedError(int error)
{
    return error == EACCES || error == EPERM;
}

// hidraw2 before hidraw10.
bool NumericNameOrder(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// A sysfs attribute of at most a report descriptor's size; false when it
// cannot be read or is empty.
bool ReadSmallFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    Fd fd = OpenNode(path, O_RDONLY);
    if (!fd.Valid()) {
        return false;
    }
    bytes.assign(HID_DESCRIPTOR_MAX_BYTES, 0);
    size_t used = 0;
    while (used < bytes.size()) {
        const ssize_t n = read(fd.Get(), bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        used += static_cast<size_t>(n);
    }
    bytes.resize(used);
    return used > 0;
}

bool IsGoneError(int error)
{
    return error == ENODEV || error == EIO || error == ENXIO || error == ESHUTDOWN;
}

class HidrawHandle : public HidHandle {
public:
    // reportIds: the reports of the collection the handle stands for; empty
    // takes every report of the node.
    HidrawHandle(Fd fd, Fd wakeFd, bool usesReportIds, std::vector<uint8_t> reportIds)
        : m_fd(std::move(fd)), m_wakeFd(std::move(wakeFd)), m_usesReportIds(usesReportIds),
          m_reportIds(std::move(reportIds))
    { }

    bool SendFeatureReport(const uint8_t* data, size_t length) override
    {
        if (data == nullptr || length == 0 || length > kMaxFeatureLength) {
            return false;
        }
        // The kernel writes back through the buffer, so hand it a copy.
        std::vector<uint8_t> buffer(data, data + length);
        int result;
        do {
            result = ioctl(m_fd.Get(), HIDIOCSFEATURE(length), buffer.data());
        } while (result < 0 && errno == EINTR);
        return result >= 0;
    }

    HidReadResult ReadInputReport(uint8_t* buffer, size_t length) override
    {
        if (buffer == nullptr || length == 0) {
            return {HidReadStatus::Error, 0};
        }
        for (;;) {
            pollfd fds[2] = {{m_fd.Get(), POLLIN, 0}, {m_wakeFd.Get(), POLLIN, 0}};
            const int n = poll(fds, 2, -1);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return {HidReadStatus::Error, 0};
            }
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                // Consumes the wake-up: one Wake() ends one read.
                [[maybe_unused]] const ssize_t ignored = read(m_wakeFd.Get(), &count, sizeof count);
                return {HidReadStatus::Woken, 0};
            }
            if (fds[0].revents & POLLNVAL) {
                return {HidReadStatus::Error, 0};
            }
            if (fds[0].revents == 0) {
                continue;
            }
            // Readable, or hung up: the read tells which.
            const HidReadResult result = ReadOnce(buffer, length);
            if (result.status == HidReadStatus::Error && errno == EAGAIN) {
                if (fds[0].revents & (POLLHUP | POLLERR)) {
                    return {HidReadStatus::Gone, 0};
                }
                continue;  // another reader took the report
            }
            if (result.status == HidReadStatus::Ok && !IsOwnReport(buffer[0])) {
                continue;  // a report of another collection on the same node
            }
            return result;
        }
    }

    void Wake() override
    {
        const uint64_t one = 1;
        ssize_t written;
        do {
            written = write(m_wakeFd.Get(), &one, sizeof one);
        } while (written < 0 && errno == EINTR);
    }

private:
    // A hidraw node hands out the reports of all its collections; a handle
    // of one collection keeps only that collection's, as a Windows
    // collection handle does.
    bool IsOwnReport(uint8_t reportId) const
    {
        return !m_usesReportIds || m_reportIds.empty()
            || std::find(m_reportIds.begin(), m_reportIds.end(), reportId) != m_reportIds.end();
    }

    // One non-blocking read. A device without report IDs delivers reports
    // without the ID byte; a zero byte is put in front, as on Windows, so
    // that byte 0 is always the report ID.
    HidReadResult ReadOnce(uint8_t* buffer, size_t length)
    {
        uint8_t* target = buffer;
        size_t room = length;
        if (!m_usesReportIds) {
            if (length < 2) {
                errno = EINVAL;
                return {HidReadStatus::Error, 0};
            }
            buffer[0] = 0;
            target = buffer + 1;
            room = length - 1;
        }
        ssize_t n;
        do {
            n = read(m_fd.Get(), target, room);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            const int error = errno;
            if (IsGoneError(error)) {
                return {HidReadStatus::Gone, 0};
            }
            errno = error;
            return {HidReadStatus::Error, 0};
        }
        if (n == 0) {
            // End of file on a character device means the device is gone.
            return {HidReadStatus::Gone, 0};
        }
        return {HidReadStatus::Ok, static_cast<size_t>(n) + (m_usesReportIds ? 0 : 1)};
    }

    Fd m_fd;
    Fd m_wakeFd;
    const bool m_usesReportIds;
    const std::vector<uint8_t> m_reportIds;
};

class HidrawTransport : public HidTransport {
public:
    explicit HidrawTransport(std::string deviceDir) : m_deviceDir(NormaliseDeviceDir(deviceDir)) { }

    ~HidrawTransport() override
    {
        // Stop the monitor before the callback it calls goes away.
        std::unique_ptr<DeviceMonitor> monitor;
        {
            std::lock_guard lock(m_mutex);
            monitor = std::move(m_monitor);
        }
    }

    std::vector<std::optional<HidInterfaceInfo>> Enumerate() override
    {
        if (m_deviceDir == DEFAULT_HIDRAW_DIR) {
            if (auto nodes = EnumerateThroughUdev())
                return std::move(*nodes);
        }
        return EnumerateFolder();
    }

    std::unique_ptr<HidHandle> Open(const HidInterfaceInfo& iface, HidAccess access) override
    {
        // Reads go through poll(), so the node is opened non-blocking: a
        // report another reader took leaves EAGAIN instead of a hang.
        int flags = O_NONBLOCK;
        switch (access) {
        case HidAccess::Probe:
        case HidAccess::Read:
            flags |= O_RDONLY;
            break;
        case HidAccess::Write:
            flags |= O_RDWR;
            break;
        }
        Fd fd = OpenNode(iface.path, flags);
        if (!fd.Valid() && access == HidAccess::Write) {
            fd = OpenNode(iface.path, O_WRONLY | O_NONBLOCK);
        }
        if (!fd.Valid()) {
            return nullptr;
        }
        NodeInfo info;
        if (!ReadNodeInfo(fd.Get(), info)) {
            return nullptr;
        }
        Fd wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wakeFd.Valid()) {
            return nullptr;
        }
        std::vector<uint8_t> reportIds;
        for (const HidCollectionCaps& caps : info.descriptor.collections) {
            if (caps.usagePage == iface.usagePage && caps.usage == iface.usage) {
                reportIds = caps.reportIds;
                break;
            }
        }
        return std::make_unique<HidrawHandle>(
            std::move(fd), std::move(wakeFd), info.descriptor.usesReportIds, std::move(reportIds));
    }

    void SetChangeCallback(ChangeCallback callback) override
    {
        // The old monitor stops and joins its thread after the lock is let
        // go (old is destroyed last), so a slow callback never holds us up.
        std::unique_ptr<DeviceMonitor> old;
        std::lock_guard lock(m_mutex);
        old = std::move(m_monitor);
        if (callback) {
            m_monitor = DeviceMonitor::Start(m_deviceDir, std::move(callback));
        }
    }

private:
    // Every node of the folder opened and asked. A node that may be read but
    // not written is listed with the refusal's errno; one that may not be
    // read either is a gap, since nothing tells whose it is.
    std::vector<std::optional<HidInterfaceInfo>> EnumerateFolder() const
    {
        std::vector<std::optional<HidInterfaceInfo>> result;
        for (const std::string& name : ListNodes()) {
            const std::string path = HidrawNodePath(m_deviceDir, name);
            int denied = 0;
            Fd fd = OpenNode(path, O_RDWR | O_NONBLOCK);
            if (!fd.Valid()) {
                denied = IsDeniedError(errno) ? errno : 0;
                fd = OpenNode(path, O_RDONLY | O_NONBLOCK);
            }
            if (!fd.Valid()) {
                fd = OpenNode(path, O_WRONLY | O_NONBLOCK);
            }
            NodeInfo info;
            if (!fd.Valid() || !ReadNodeInfo(fd.Get(), info)) {
                // A node we cannot read (no permission, gone, bad descriptor)
                // is a gap, as an interface Windows could not query would be.
                result.emplace_back(std::nullopt);
                continue;
            }
            AddCollections(result, path, info, denied);
        }
        return result;
    }

    // The nodes udev knows, in the same order, without opening any: vendor
    // and product from the hid parent's HID_ID, the collections from its
    // report descriptor in sysfs, and whether this user may open the node
    // from its permissions. Nullopt when libudev cannot enumerate at all.
    std::optional<std::vector<std::optional<HidInterfaceInfo>>> EnumerateThroughUdev() const
    {
        udev* context = udev_new();
        if (context == nullptr) {
            return std::nullopt;
        }
        udev_enumerate* enumerate = udev_enumerate_new(context);
        if (enumerate == nullptr || udev_enumerate_add_match_subsystem(enumerate, "hidraw") < 0
            || udev_enumerate_scan_devices(enumerate) < 0) {
            if (enumerate != nullptr) {
                udev_enumerate_unref(enumerate);
            }
            udev_unref(context);
            return std::nullopt;
        }
        std::vector<std::pair<std::string, std::string>> nodes;  // name, sysfs path
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            const std::string syspath = udev_list_entry_get_name(entry);
            const std::string name = syspath.substr(syspath.find_last_of('/') + 1);
            if (IsHidrawNodeName(name)) {
                nodes.emplace_back(name, syspath);
            }
        }
        std::sort(nodes.begin(), nodes.end(),
            [](const auto& a, const auto& b) { return NumericNameOrder(a.first, b.first); });

        std::vector<std::optional<HidInterfaceInfo>> result;
        for (const auto& [name, syspath] : nodes) {
            udev_device* node = udev_device_new_from_syspath(context, syspath.c_str());
            // The parent belongs to the node and goes with it.
            udev_device* hid = node ? udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr) : nullptr;
            const char* hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
            const char* hidPath = hid ? udev_device_get_syspath(hid) : nullptr;
            NodeInfo info;
            std::vector<uint8_t> descriptor;
            const bool known = hidId && hidPath && ParseHidId(hidId, info.vendorId, info.productId)
                && ReadSmallFile(std::string(hidPath) + "/report_descriptor", descriptor);
            if (node != nullptr) {
                udev_device_unref(node);
            }
            if (known) {
                info.descriptor = ParseReportDescriptor(descriptor.data(), descriptor.size());
            }
            if (!known || !info.descriptor.ok) {
                result.emplace_back(std::nullopt);
                continue;
            }
            const std::string path = HidrawNodePath(m_deviceDir, name);
            const int denied = access(path.c_str(), R_OK | W_OK) != 0 && IsDeniedError(errno) ? errno : 0;
            AddCollections(result, path, info, denied);
        }
        udev_enumerate_unref(enumerate);
        udev_unref(context);
        return result;
    }

    // One enumeration entry per top-level collection of a node.
    static void AddCollections(
        std::vector<std::optional<HidInterfaceInfo>>& result, const std::string& path, const NodeInfo& info, int denied)
    {
        for (const HidCollectionCaps& caps : info.descriptor.collections) {
            HidInterfaceInfo iface;
            iface.path = path;
            iface.vendorId = info.vendorId;
            iface.productId = info.productId;
            iface.usagePage = caps.usagePage;
            iface.usage = caps.usage;
            iface.inputReportByteLength = caps.inputReportByteLength;
            iface.outputReportByteLength = caps.outputReportByteLength;
            iface.featureReportByteLength = caps.featureReportByteLength;
            iface.openError = denied;
            result.emplace_back(std::move(iface));
        }
    }

    // hidraw* entries of the folder in numeric order (hidraw2 before
    // hidraw10), so enumeration indices are stable from call to call.
    std::vector<std::string> ListNodes() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(m_deviceDir.c_str());
        if (dir == nullptr) {
            return names;
        }
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (IsHidrawNodeName(name)) {
                names.push_back(name);
            }
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), NumericNameOrder);
        return names;
    }

    const std::string m_deviceDir;
    std::mutex m_mutex;
    std::unique_ptr<DeviceMonitor> m_monitor;
};

}  // namespace

bool ParseHidId(const std::string& text, uint16_t& vendorId, uint16_t& productId)
{
    unsigned long parts[3] = {0, 0, 0};
    size_t at = 0;
    for (size_t i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? text.find(':', at) : text.size();
        if (end == std::string::npos || end == at || end - at > 8) {
            return false;
        }
        for (size_t k = at; k < end; ++k) {
            if (!std::isxdigit(static_cast<unsigned char>(text[k]))) {
                return false;
            }
        }
        parts[i] = std::stoul(text.substr(at, end - at), nullptr, 16);
        at = end + 1;
    }
    if (parts[1] > 0xFFFF || parts[2] > 0xFFFF) {
        return false;
    }
    vendorId = static_cast<uint16_t>(parts[1]);
    productId = static_cast<uint16_t>(parts[2]);
    return true;
}

std::unique_ptr<HidTransport> CreateHidrawTransport(const std::string& deviceDir)
{
    return std::make_unique<HidrawTransport>(deviceDir);
}
