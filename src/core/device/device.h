// Finding the mouse's two vendor collections, opening them, and following the
// mouse coming and going. Runs on the window thread; other threads read the
// result as one immutable snapshot.
#pragma once

#include "core/ports.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
    std::shared_ptr<HidHandle> hDevRead;    // input collection, opened for reading
    std::shared_ptr<HidHandle> hDevWrite;   // feature collection, opened for writing
    HidInterfaceInfo capsInput;             // its inputReportByteLength is the read length
    HidInterfaceInfo capsFeature;
    size_t cbFeatureReport = 0;             // length of every feature report
    bool bDevicePresent = false;
    bool bUnplugged = false;                // our mouse was removed and has not come back
    std::string strDevicePath;              // last interface that carried our IDs
    uint64_t generation = 0;                // grows with every publish
};

// The current snapshot (never null).
std::shared_ptr<const DeviceSnapshot> GetDeviceState();

// Short forms of the current snapshot.
bool IsDevicePresent();
bool IsWriteHandleOpen();

// One discovery over GetPorts().hid: forgets (and so releases) the handles of
// an earlier discovery, walks enumeration indices 0 to 99 skipping gaps, and
// stops once both vendor collections were seen. Present only when both were
// found and opened. Publishes the result and returns bDevicePresent.
bool OpenDevice();

// Device node arrival or removal. Arrival of our path while absent runs
// OpenDevice(); after an unplug any arriving node does (the mouse may come
// back on another node), and a mouse found again calls the arrival handler.
// Removal of our path marks the mouse absent and unplugged and calls the
// removal handler.
void OnDeviceChange(const std::string& path, bool arrived);

// True between the removal of our mouse and its return.
bool IsDeviceUnplugged();

// True when path equals the remembered device path, ignoring letter case.
bool IsOurDeviceInterface(const std::string& path);

// Called on the window thread when our mouse was removed.
void SetDeviceRemovedHandler(std::function<void()> handler);
// Called on the window thread when an arrival opened the mouse again.
void SetDeviceArrivedHandler(std::function<void()> handler);

// Blocks until a snapshot newer than `generation` is published or stop is
// true (then returns false). WakeDeviceWaiters() makes waiters look at stop.
bool WaitForDeviceChange(uint64_t generation, const std::atomic<bool>& stop);
void WakeDeviceWaiters();

// Empty snapshot, no handlers, for tests.
void ResetDeviceState();
