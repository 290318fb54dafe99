// The HidTransport over Linux hidraw nodes: one enumeration entry per
// top-level collection of each node, read and write handles on the node, and
// arrivals and removals from the device monitor.
#pragma once

#include "core/ports.h"

#include <cstdint>
#include <memory>
#include <string>

// The folder the program looks in when none is given.
constexpr const char* DEFAULT_HIDRAW_DIR = "/dev";

// In /dev the hidraw nodes are found through libudev, their vendor, product
// and report descriptor read from sysfs, so no node is opened to enumerate.
// Another folder (an emulated device, a test) is searched for entries named
// hidraw*, each opened to ask it, and watched with inotify instead of udev.
std::unique_ptr<HidTransport> CreateHidrawTransport(const std::string& deviceDir = DEFAULT_HIDRAW_DIR);

// Vendor and product from a hid device's HID_ID property
// ("0003:000018F8:00000F99": bus, vendor, product in hex). False when the
// text is not of that form or a number does not fit 16 bits.
bool ParseHidId(const std::string& text, uint16_t& vendorId, uint16_t& productId);
