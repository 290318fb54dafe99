// Finding the mouse's two vendor collections, opening them, and following the
// mouse coming and going. Runs on the window thread; other threads read the
// result as one immutable snapshot.
#pragma once

#include "core/ports.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

constexpr uint16_t KVO_VENDOR_ID = 0x18F8;
constexpr uint16_t KVO_PRODUCT_ID = 0x0F99;
constexpr uint16_t KVO_INPUT_USAGE_PAGE = 0xFF00;
constexpr uint16_t KVO_FEATURE_USAGE_PAGE = 0xFF01;
constexpr uint16_t KVO_VENDOR_USAGE = 0x0001;
constexpr int KVO_DISCOVERY_INDICES = 100;

// The device state of one discovery. A snapshot never changes after it is
// published, so a thread holding one always pairs a handle with the lengths of
// its own collection. A null handle is a collection not found or not opened.
struct DeviceSnapshot {
    std::shared_ptr<HidHandle> readHandle;   // input collection, opened for reading
    std::shared_ptr<HidHandle> writeHandle;  // feature collection, opened for writing
    HidInterfaceInfo inputCollection;        // its inputReportByteLength is the read length
    HidInterfaceInfo featureCollection;
    size_t featureReportLength = 0;  // length of every feature report
    bool mousePresent = false;
    bool mouseUnplugged = false;  // our mouse was removed and has not come back
    bool awaitingMouse = false;   // started without the mouse and waiting for its first arrival
    std::string devicePath;       // last interface that carried our IDs
    // Our mouse is there but a vendor collection's node refused to open for
    // this user: the node and the errno (EACCES, EPERM). Empty when present.
    std::string deniedPath;
    int deniedError = 0;
    uint64_t generation = 0;  // grows with every publish
};

// What the user reads when the mouse is there but its node refused to open:
// the node, the reason (the errno's text) and the two commands that install
// the udev rule at rulePath, after which the mouse is plugged in again.
std::string MouseRefusedMessage(
    const Texts* texts, const std::string& node, const std::string& reason, const std::string& rulePath);

// What a device node change meant for our mouse; the window acts on it.
enum class DeviceChange {
    None,
    Removed,  // our mouse was removed
    Back,     // an arrival opened our mouse again
    Arrived,  // the mouse awaited since start-up was found and opened
};

// The connection to the mouse: the published snapshot, the lock and
// generation it is published under, and the wait for the next one. Discovery
// and node changes run on the window thread; the listener, the action thread
// and apply read snapshots from any thread.
class MouseConnection {
public:
    // hid is the transport discovery enumerates and opens (null: no mouse
    // can ever be found).
    explicit MouseConnection(HidTransport* hid = nullptr, Log* log = nullptr) : m_hid(hid), m_log(log) { }
    MouseConnection(const MouseConnection&) = delete;
    MouseConnection& operator=(const MouseConnection&) = delete;

    // The current snapshot (never null).
    std::shared_ptr<const DeviceSnapshot> Snapshot() const;

    // Short forms of the current snapshot.
    bool IsPresent() const;
    bool IsWriteHandleOpen() const;
    // True between the removal of our mouse and its return.
    bool IsUnplugged() const;
    // True from AwaitArrival() until the mouse is first found.
    bool IsAwaited() const;
    // True when path equals the remembered device path, ignoring letter case.
    bool IsOurInterface(const std::string& path) const;
    // Where the connection and the reports sent over it are logged (may be null).
    Log* LogPort() const { return m_log; }

    // One discovery over the transport: forgets (and so releases) the
    // handles of an earlier discovery, walks enumeration indices 0 to 99
    // skipping gaps, and stops once both vendor collections were seen.
    // Present only when both were found and opened. Publishes the result and
    // returns mousePresent.
    bool Open();

    // After a start-up discovery that found nothing, in the background mode:
    // every node arriving from now on runs a discovery until the mouse is
    // found. Does nothing while the mouse is present.
    void AwaitArrival();

    // Lets go of the mouse: both handles are released and the remembered
    // path forgotten, as before the first discovery.
    void Close();

    // Device node arrival or removal. Arrival of our path while absent runs
    // Open(); after an unplug any arriving node does (the mouse may come back
    // on another node). Removal of our path marks the mouse absent and
    // unplugged. While awaited every arriving node runs Open(), and the
    // first success is Arrived rather than Back.
    DeviceChange DeviceNodeChanged(const std::string& path, bool arrived);

    // Blocks until a snapshot newer than `generation` is published or stop is
    // true (then returns false). WakeWaiters() makes waiters look at stop.
    bool WaitForChange(uint64_t generation, const std::atomic<bool>& stop);
    void WakeWaiters();

private:
    void Publish(std::shared_ptr<DeviceSnapshot> next);

    HidTransport* const m_hid;
    Log* const m_log;

    // The lock is held only to copy or swap the snapshot pointer and to wait;
    // it guards snapshot and generation.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::shared_ptr<const DeviceSnapshot> m_snapshot = std::make_shared<DeviceSnapshot>();
    uint64_t m_generation = 0;
};
