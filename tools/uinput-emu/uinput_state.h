// What the emulated uinput file was asked: the device's capabilities and
// name, whether it was created, and every event written after that. The FUSE
// calls change it; the control socket reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace uinput_emu {

struct RecordedEvent {
    uint16_t type;
    uint16_t code;
    int32_t value;
};

class UinputState {
public:
    // The uinput ioctls the sink uses, with the argument the restricted FUSE
    // ioctl carried (in) and room for the answer (out). The ioctl's result
    // (0, or a negative errno).
    int Ioctl(unsigned int cmd, const void* in, size_t inSize, void* out, size_t outSize);
    // A write of whole input_event records; the bytes taken or a negative errno.
    int Write(const char* data, size_t size);
    // The file was closed: the kernel takes the device away with it.
    void Closed();

    // Control commands: "device", "events", "clear"; one line back.
    std::string HandleCommand(const std::string& line);

private:
    std::string DeviceLine();
    std::string EventsLine();

    std::mutex m_mutex;
    std::set<int> m_evBits, m_keyBits, m_relBits;
    std::string m_name;
    bool m_created = false;
    int m_creations = 0;
    std::vector<RecordedEvent> m_events;
};

}  // namespace uinput_emu
