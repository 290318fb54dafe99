// The virtual mouse as the HidTransport of the --virtual-mouse mode and the tests, over a VirtualMouseModel.
#pragma once

#include "adapters/sim/virtual_mouse_model.h"
#include "core/ports.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The virtual mouse as a HidTransport: an ordinary mouse collection and the
// two vendor collections, in a settable order with optional gaps and foreign
// interfaces, so discovery can be tested against any enumeration.
class VirtualMouse : public HidTransport {
public:
    enum class Slot {
        MouseCollection,    // our IDs, usage page 1, usage 2
        InputCollection,    // our IDs, 0xFF00/1, input report 6
        FeatureCollection,  // our IDs, 0xFF01/1, feature report 7
        ForeignKeyboard,    // another vendor's keyboard
        Gap,                // an enumeration index with no interface
    };
    struct Options {
        VirtualMouseModel::Config lengths;
        std::vector<Slot> layout = {Slot::MouseCollection, Slot::InputCollection, Slot::FeatureCollection};
        // Paths are pathPrefix + a name per slot; with sharedVendorPath both
        // vendor collections share one path, as on one hidraw node.
        std::string pathPrefix = "/dev/VirtualMouse/";
        bool sharedVendorPath = false;
        // Collections whose opens fail (e.g. no permission).
        bool failInputOpen = false;
        bool failFeatureOpen = false;
        // The errno the enumeration names for a collection whose opens fail
        // (0: it says nothing), as hidraw does for a node of another owner.
        int failedOpenError = 0;
    };

    VirtualMouse() : VirtualMouse(Options{}) { }
    explicit VirtualMouse(Options options);
    ~VirtualMouse() override;

    VirtualMouseModel& Model() { return m_model; }
    std::string HandleCommand(const std::string& line) { return m_model.HandleCommand(line); }

    // HidTransport
    std::vector<std::optional<HidInterfaceInfo>> Enumerate() override;
    std::unique_ptr<HidHandle> Open(const HidInterfaceInfo& iface, HidAccess access) override;
    void SetChangeCallback(ChangeCallback callback) override;

    // The path of the first slot of a kind ("" when the layout has none).
    std::string PathOf(Slot slot) const;
    // Handles open now, and every open that succeeded so far.
    int OpenHandleCount() const;
    int OpenCount() const;
    // Reads blocked in ReadInputReport now (lets tests wait for a reader).
    int BlockedReaders() const;
    // Blocks until some reader is blocked in ReadInputReport (true) or the
    // timeout passes (false); for tests that must not race the reader.
    bool WaitForBlockedReader(std::chrono::milliseconds timeout) const;

    struct Shared;  // state the handles share with the transport

private:
    std::optional<HidInterfaceInfo> InfoOf(Slot slot) const;

    Options m_options;
    VirtualMouseModel m_model;
    std::shared_ptr<Shared> m_shared;
};
