// Watches a device folder for hidraw nodes arriving and leaving: a libudev
// monitor on subsystem "hidraw" when the folder is /dev, an inotify watch on
// the folder otherwise. The callback runs on the monitor's own thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

class DeviceMonitor {
public:
    using Callback = std::function<void(const std::string& path, bool arrived)>;

    // Starts watching at once. Null when neither watch can be set up.
    static std::unique_ptr<DeviceMonitor> Start(const std::string& deviceDir, Callback callback);

    virtual ~DeviceMonitor() = default;
    // True when the monitor listens to udev rather than to the folder.
    virtual bool UsesUdev() const = 0;
};

// The folder without trailing slashes ("/" stays "/"), and the path a node
// of that folder is reported under; both the enumeration and the monitor use
// these so that a path from one compares equal to a path from the other.
std::string NormaliseDeviceDir(const std::string& deviceDir);
std::string HidrawNodePath(const std::string& deviceDir, const std::string& name);
// True for names of the form "hidraw<digits>".
bool IsHidrawNodeName(const std::string& name);
