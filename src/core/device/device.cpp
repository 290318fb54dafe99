#include "core/device/device.h"

#include "core/texts.h"

#include <condition_variable>
#include <mutex>

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A path as one word of a shell command: single quotes when it holds
// anything but plain path characters.
std::string ShellWord(const std::string& text)
{
    const bool plain = !text.empty()
        && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789/._+-")
            == std::string::npos;
    if (plain)
        return text;
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string MouseRefusedMessage(
    const Texts* texts, const std::string& node, const std::string& reason, const std::string& rulePath)
{
    return FillText(
        Translated(
            texts, KVO_TR("Device", "找到了【岚枢】USB鼠标，但无法打开 %1：%2\n安装 udev 规则后重新插入鼠标：\n%3")),
        {node, reason,
            "sudo install -m644 " + ShellWord(rulePath)
                + " /etc/udev/rules.d/\n"
                  "sudo udevadm control --reload && sudo udevadm trigger"});
}

// Publishes next and wakes a reader blocked on the handle it replaces, so
// the listener lets go of the old handle and picks up the new one.
void MouseConnection::Publish(std::shared_ptr<DeviceSnapshot> next)
{
    std::shared_ptr<const DeviceSnapshot> old;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        next->generation = ++m_generation;
        old = std::move(m_snapshot);
        m_snapshot = std::move(next);
    }
    m_changed.notify_all();
    if (old && old->readHandle)
        old->readHandle->Wake();
}

std::shared_ptr<const DeviceSnapshot> MouseConnection::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_snapshot;
}

bool MouseConnection::IsPresent() const
{
    return Snapshot()->mousePresent;
}
bool MouseConnection::IsWriteHandleOpen() const
{
    return Snapshot()->writeHandle != nullptr;
}

bool MouseConnection::Open()
{
    auto next = std::make_shared<DeviceSnapshot>();
    // The remembered path survives a discovery that finds nothing, so a
    // later arrival of the same interface is still recognised; so does the
    // unplugged mark until the mouse is found.
    const auto previous = Snapshot();
    next->devicePath = previous->devicePath;
    next->mouseUnplugged = previous->mouseUnplugged;
    next->awaitingMouse = previous->awaitingMouse;

    // Forget the old handles first: the stop test below must only count
    // collections seen by this discovery.
    Publish(std::make_shared<DeviceSnapshot>(*next));

    HidTransport* hid = m_hid;
    if (!hid) {
        Publish(next);
        return false;
    }
    const auto interfaces = hid->Enumerate();
    bool seenInput = false;
    bool seenFeature = false;
    const size_t count = std::min<size_t>(interfaces.size(), KVO_DISCOVERY_INDICES);
    for (size_t index = 0; index < count; ++index) {
        if (!interfaces[index])
            continue;  // a gap does not end the walk
        const HidInterfaceInfo& info = *interfaces[index];
        if (info.vendorId != KVO_VENDOR_ID || info.productId != KVO_PRODUCT_ID)
            continue;
        next->devicePath = info.path;
        // A vendor collection whose node refused this user: the reason is
        // kept, so that the user hears what to do instead of "plug it in".
        auto noteRefusal = [&](const std::shared_ptr<HidHandle>& handle) {
            if (!handle && info.openError != 0 && next->deniedPath.empty()) {
                next->deniedPath = info.path;
                next->deniedError = info.openError;
            }
        };
        if (info.usagePage == KVO_INPUT_USAGE_PAGE && info.usage == KVO_VENDOR_USAGE) {
            seenInput = true;
            next->inputCollection = info;
            next->readHandle = hid->Open(info, HidAccess::Read);
            noteRefusal(next->readHandle);
        }
        if (info.usagePage == KVO_FEATURE_USAGE_PAGE && info.usage == KVO_VENDOR_USAGE) {
            seenFeature = true;
            next->featureCollection = info;
            next->featureReportLength = info.featureReportByteLength;
            next->writeHandle = hid->Open(info, HidAccess::Write);
            noteRefusal(next->writeHandle);
        }
        if (seenInput && seenFeature)
            break;
    }
    next->mousePresent = next->readHandle != nullptr && next->writeHandle != nullptr;
    if (!next->mousePresent) {
        // A half-reachable mouse is not present; its one handle is released.
        next->readHandle.reset();
        next->writeHandle.reset();
    } else {
        next->mouseUnplugged = false;
        next->awaitingMouse = false;
        next->deniedPath.clear();
        next->deniedError = 0;
    }
    const bool present = next->mousePresent;
    if (LogWants(m_log, "device", LogLevel::Debug)) {
        std::string line = "discovery over " + std::to_string(interfaces.size()) + " interfaces: ";
        if (present)
            line += "the mouse is open (input " + next->inputCollection.path + ", feature "
                + next->featureCollection.path + ")";
        else if (!next->deniedPath.empty())
            line += "the mouse's node " + next->deniedPath + " refuses this user";
        else
            line += "no mouse";
        LogLine(m_log, "device", LogLevel::Debug, line);
    }
    Publish(std::move(next));
    return present;
}

void MouseConnection::Close()
{
    Publish(std::make_shared<DeviceSnapshot>());
}

bool MouseConnection::IsOurInterface(const std::string& path) const
{
    const auto state = Snapshot();
    return !state->devicePath.empty() && SameIgnoringCase(path, state->devicePath);
}

bool MouseConnection::IsUnplugged() const
{
    return Snapshot()->mouseUnplugged;
}

bool MouseConnection::IsAwaited() const
{
    return Snapshot()->awaitingMouse;
}

void MouseConnection::AwaitArrival()
{
    const auto state = Snapshot();
    if (state->mousePresent || state->awaitingMouse)
        return;
    auto next = std::make_shared<DeviceSnapshot>(*state);
    next->awaitingMouse = true;
    Publish(std::move(next));
}

DeviceChange MouseConnection::DeviceNodeChanged(const std::string& path, bool arrived)
{
    LogLine(m_log, "device", LogLevel::Debug, (arrived ? "node arrived: " : "node removed: ") + path);
    const auto state = Snapshot();
    if (arrived) {
        if (state->mousePresent)
            return DeviceChange::None;
        // After an unplug the mouse may come back under another node name,
        // and a mouse never seen has no name yet, so every arriving node is
        // worth a discovery then.
        if (!state->mouseUnplugged && !state->awaitingMouse && !IsOurInterface(path))
            return DeviceChange::None;
        if (!Open())
            return DeviceChange::None;
        return state->awaitingMouse ? DeviceChange::Arrived : DeviceChange::Back;
    }
    if (!IsOurInterface(path))
        return DeviceChange::None;
    if (state->mouseUnplugged)
        return DeviceChange::None;  // already gone: another node of the same mouse
    if (state->awaitingMouse)
        return DeviceChange::None;  // a half-found mouse going: still awaited
    auto gone = std::make_shared<DeviceSnapshot>();
    gone->devicePath = state->devicePath;
    gone->mouseUnplugged = true;
    Publish(std::move(gone));
    return DeviceChange::Removed;
}

bool MouseConnection::WaitForChange(uint64_t generation, const std::atomic<bool>& stop)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return stop.load() || m_snapshot->generation > generation; });
    return !stop.load();
}

void MouseConnection::WakeWaiters()
{
    const auto state = Snapshot();
    m_changed.notify_all();
    if (state->readHandle)
        state->readHandle->Wake();
}
