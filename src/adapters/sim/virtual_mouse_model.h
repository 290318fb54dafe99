// The mouse's side of the protocol: the feature reports it takes, the state they set and the reports it sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Tests, the --virtual-mouse mode and the hidraw emulator use the same model:
// a transport feeds it feature reports (ReceiveFeature) and carries the input
// reports it emits (the Emit callback) to whoever reads them.
class VirtualMouseModel {
public:
    struct Config {
        size_t inputLength = 8;    // with the report-ID byte
        size_t featureLength = 8;  // with the report-ID byte
    };
    struct LoggedReport {
        std::vector<uint8_t> bytes;
        bool accepted = false;
    };

    VirtualMouseModel() : VirtualMouseModel(Config{}) { }
    explicit VirtualMouseModel(Config config);

    const Config& GetConfig() const { return m_config; }

    // Input reports the mouse sends (06 F0+n, 06 00, padded to inputLength).
    // Called without the model's lock held.
    void SetEmit(std::function<void(const std::vector<uint8_t>&)> emit);
    // Told when the mouse is unplugged (false) or plugged (true), after the
    // model changed state; called without the model's lock held.
    void SetPlugHandler(std::function<void(bool plugged)> handler);

    // One feature report from the host. Refused (and counted) when its length
    // is not featureLength or its report ID is not 7, or while unplugged.
    bool ReceiveFeature(const uint8_t* data, size_t length);
    // Logs and counts a report that reached the mouse on a collection that
    // takes no feature reports.
    void RefuseFeature(const uint8_t* data, size_t length);

    // Window buttons 1 to 6, reported under their device button number.
    // Emits only when the button's device function is 31. False when the
    // button number is out of range or the mouse is unplugged.
    bool Press(int windowButton);
    bool Release(int windowButton);
    // A small move of the pointer: a report of the ordinary mouse collection
    // (ID 1, no button down). False while unplugged.
    bool Move();

    bool Unplug();  // false when already unplugged
    bool Plug();    // false when already plugged
    bool IsPlugged() const;

    // press N, release N, move, unplug, plug, state: one line back (ok, the JSON
    // of StateJson(), or "error: ...").
    std::string HandleCommand(const std::string& line);
    std::string StateJson() const;

    // Device function of device button 1 to 6, -1 where never set.
    int DeviceFunction(int deviceButton) const;
    int Wheel() const;
    int Level() const;
    int Step(int level) const;
    int Lighting(int level) const;
    bool Goodbye() const;
    int AcceptedCount() const;
    int RefusedCount() const;
    // Every feature report received, in order.
    std::vector<LoggedReport> Log() const;
    // Only the accepted ones.
    std::vector<std::vector<uint8_t>> AcceptedReports() const;
    void ClearLog();

private:
    bool SendButton(int windowButton, bool press);

    const Config m_config;
    mutable std::mutex m_mutex;
    std::function<void(const std::vector<uint8_t>&)> m_emit;
    std::function<void(bool)> m_plugHandler;
    bool m_plugged = true;
    int m_functions[7] = {-1, -1, -1, -1, -1, -1, -1};  // by device button 1..6
    int m_wheel = -1;
    int m_level = -1;
    int m_steps[4] = {-1, -1, -1, -1};
    int m_lighting[4] = {-1, -1, -1, -1};
    bool m_goodbye = false;
    int m_accepted = 0;
    int m_refused = 0;
    std::vector<LoggedReport> m_log;
};
