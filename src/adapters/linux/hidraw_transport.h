// The HidTransport over Linux hidraw nodes: one enumeration entry per
// top-level collection of each node, read and write handles on the node, and
// arrivals and removals from the device monitor.
#pragma once

#include "core/ports.h"

#include <memory>
#include <string>

// The folder the program looks in when none is given.
constexpr const char* DEFAULT_HIDRAW_DIR = "/dev";

// deviceDir is searched for entries named hidraw*; a directory other than
// /dev (an emulated device, a test) is watched with inotify instead of udev.
std::unique_ptr<HidTransport> CreateHidrawTransport(const std::string& deviceDir = DEFAULT_HIDRAW_DIR);
