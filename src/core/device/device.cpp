#include "core/device/device.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_stateMutex;  // held only to copy or swap the snapshot pointer
std::condition_variable g_stateCv;
std::shared_ptr<const DeviceSnapshot> g_state = std::make_shared<DeviceSnapshot>();
uint64_t g_generation = 0;

std::mutex g_handlerMutex;
std::function<void()> g_removedHandler;
std::function<void()> g_arrivedHandler;

void CallHandler(const std::function<void()>& stored) {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = stored;
    }
    if (handler) handler();
}

// Publishes next and wakes a reader blocked on the handle it replaces, so
// the listener lets go of the old handle and picks up the new one.
void Publish(std::shared_ptr<DeviceSnapshot> next) {
    std::shared_ptr<const DeviceSnapshot> old;
    {
        std::lock_guard<std::mutex> lock(g_stateMutex);
        next->generation = ++g_generation;
        old = std::move(g_state);
        g_state = std::move(next);
    }
    g_stateCv.notify_all();
    if (old && old->hDevRead) old->hDevRead->Wake();
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const DeviceSnapshot> GetDeviceState() {
    std::lock_guard<std::mutex> lock(g_stateMutex);
    return g_state;
}

bool IsDevicePresent() { return GetDeviceState()->bDevicePresent; }
bool IsWriteHandleOpen() { return GetDeviceState()->hDevWrite != nullptr; }

bool OpenDevice() {
    auto next = std::make_shared<DeviceSnapshot>();
    // The remembered path survives a discovery that finds nothing, so a
    // later arrival of the same interface is still recognised; so does the
    // unplugged mark until the mouse is found.
    const auto previous = GetDeviceState();
    next->strDevicePath = previous->strDevicePath;
    next->bUnplugged = previous->bUnplugged;

    // Forget the old handles first: the stop test below must only count
    // collections seen by this discovery.
    Publish(std::make_shared<DeviceSnapshot>(*next));

    HidTransport* hid = GetPorts().hid;
    if (!hid) {
        Publish(next);
        return false;
    }
    const auto interfaces = hid->Enumerate();
    bool seenInput = false;
    bool seenFeature = false;
    const size_t count = std::min<size_t>(interfaces.size(), KVO_DISCOVERY_INDICES);
    for (size_t index = 0; index < count; ++index) {
        if (!interfaces[index]) continue;  // a gap does not end the walk
        const HidInterfaceInfo& info = *interfaces[index];
        if (info.vendorId != KVO_VENDOR_ID || info.productId != KVO_PRODUCT_ID) continue;
        next->strDevicePath = info.path;
        if (info.usagePage == KVO_INPUT_USAGE_PAGE && info.usage == KVO_VENDOR_USAGE) {
            seenInput = true;
            next->capsInput = info;
            next->hDevRead = hid->Open(info, HidAccess::Read);
        }
        if (info.usagePage == KVO_FEATURE_USAGE_PAGE && info.usage == KVO_VENDOR_USAGE) {
            seenFeature = true;
            next->capsFeature = info;
            next->cbFeatureReport = info.featureReportByteLength;
            next->hDevWrite = hid->Open(info, HidAccess::Write);
        }
        if (seenInput && seenFeature) break;
    }
    next->bDevicePresent = next->hDevRead != nullptr && next->hDevWrite != nullptr;
    if (!next->bDevicePresent) {
        // A half-reachable mouse is not present; its one handle is released.
        next->hDevRead.reset();
        next->hDevWrite.reset();
    } else {
        next->bUnplugged = false;
    }
    const bool present = next->bDevicePresent;
    Publish(std::move(next));
    return present;
}

bool IsOurDeviceInterface(const std::string& path) {
    const auto state = GetDeviceState();
    return !state->strDevicePath.empty() && SameIgnoringCase(path, state->strDevicePath);
}

bool IsDeviceUnplugged() { return GetDeviceState()->bUnplugged; }

void OnDeviceChange(const std::string& path, bool arrived) {
    const auto state = GetDeviceState();
    if (arrived) {
        if (state->bDevicePresent) return;
        // After an unplug the mouse may come back under another node name,
        // so every arriving node is worth a discovery then.
        if (!state->bUnplugged && !IsOurDeviceInterface(path)) return;
        if (OpenDevice()) CallHandler(g_arrivedHandler);
        return;
    }
    if (!IsOurDeviceInterface(path)) return;
    if (state->bUnplugged) return;  // already gone: another node of the same mouse
    auto gone = std::make_shared<DeviceSnapshot>();
    gone->strDevicePath = state->strDevicePath;
    gone->bUnplugged = true;
    Publish(std::move(gone));
    CallHandler(g_removedHandler);
}

void SetDeviceRemovedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    g_removedHandler = std::move(handler);
}

void SetDeviceArrivedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    g_arrivedHandler = std::move(handler);
}

bool WaitForDeviceChange(uint64_t generation, const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(g_stateMutex);
    g_stateCv.wait(lock, [&] { return stop.load() || g_state->generation > generation; });
    return !stop.load();
}

void WakeDeviceWaiters() {
    std::shared_ptr<const DeviceSnapshot> state;
    {
        std::lock_guard<std::mutex> lock(g_stateMutex);
        state = g_state;
    }
    g_stateCv.notify_all();
    if (state->hDevRead) state->hDevRead->Wake();
}

void ResetDeviceState() {
    Publish(std::make_shared<DeviceSnapshot>());
    SetDeviceRemovedHandler(nullptr);
    SetDeviceArrivedHandler(nullptr);
}
