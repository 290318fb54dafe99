/*
 * Keeps the state of one emulated uinput device and answers the ioctls and writes made on it.
 * Capability bits and a name are gathered first, creation then freezes them, and only a created
 * device accepts events. Control commands report or clear what was gathered. One mutex guards all
 * of it, taken in each public method.
 */
#include "uinput-emu/uinput_state.h"

#include <linux/input.h>
#include <linux/uinput.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace uinput_emu {

namespace {

std::string JsonList(const std::set<int>& values)
{
    std::string out = "[";
    // Only the opening bracket is there before the first number, so {1, 3} becomes [1,3], in the
    // set's ascending order.
    for (int v : values)
        out += (out.size() > 1 ? "," : "") + std::to_string(v);
    return out + "]";
}

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // Control characters are dropped. The cast keeps UTF-8 bytes from 0x80 up, which a signed
        // char would make negative.
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + "\"";
}

}  // namespace

int UinputState::Ioctl(unsigned int cmd, const void* in, size_t inSize, void* out, size_t outSize)
{
    std::lock_guard lock(m_mutex);
    // Shared by the three bit calls; max itself is accepted, and setting a bit twice changes
    // nothing.
    auto bitArgument = [&](std::set<int>& bits, int max) {
        int bit = 0;
        if (!in || inSize < sizeof bit)
            return -EFAULT;
        std::memcpy(&bit, in, sizeof bit);
        // As the kernel: capabilities are fixed once the device exists.
        if (m_created)
            return -EINVAL;
        if (bit < 0 || bit > max)
            return -EINVAL;
        bits.insert(bit);
        return 0;
    };
    switch (cmd) {
    case UI_SET_EVBIT:
        return bitArgument(m_evBits, EV_MAX);
    case UI_SET_KEYBIT:
        return bitArgument(m_keyBits, KEY_MAX);
    case UI_SET_RELBIT:
        return bitArgument(m_relBits, REL_MAX);
    case UI_DEV_SETUP: {
        uinput_setup setup{};
        if (!in || inSize < sizeof setup)
            return -EFAULT;
        if (m_created)
            return -EINVAL;
        std::memcpy(&setup, in, sizeof setup);
        // strnlen stops at the array's end if the name fills it without a terminator.
        m_name.assign(setup.name, strnlen(setup.name, sizeof setup.name));
        return 0;
    }
    case UI_DEV_CREATE:
        // A setup with a non-empty name must come first, and a second create fails until the
        // device is destroyed or the file closed.
        if (m_created || m_name.empty())
            return -EINVAL;
        m_created = true;
        ++m_creations;
        return 0;
    case UI_DEV_DESTROY:
        m_created = false;
        return 0;
    case UI_GET_VERSION: {
        const unsigned int version = UINPUT_VERSION;
        if (!out || outSize < sizeof version)
            return -EFAULT;
        std::memcpy(out, &version, sizeof version);
        return 0;
    }
    default:
        return -ENOTTY;
    }
}

int UinputState::Write(const char* data, size_t size)
{
    std::lock_guard lock(m_mutex);
    // Checked before the loop, so a write with a partial record stores nothing at all.
    if (!m_created || size % sizeof(input_event) != 0)
        return -EINVAL;
    for (size_t at = 0; at < size; at += sizeof(input_event)) {
        input_event event{};
        std::memcpy(&event, data + at, sizeof event);
        // The record's timestamp is not kept.
        m_events.push_back({event.type, event.code, event.value});
    }
    return static_cast<int>(size);
}

void UinputState::Closed()
{
    std::lock_guard lock(m_mutex);
    m_created = false;
}

// Takes no lock: HandleCommand already holds the mutex, which is not recursive. The same goes for
// EventsLine.
std::string UinputState::DeviceLine()
{
    return "{\"created\":" + std::string(m_created ? "true" : "false") + ",\"creations\":" + std::to_string(m_creations)
        + ",\"name\":" + JsonText(m_name) + ",\"ev\":" + JsonList(m_evBits) + ",\"keys\":" + JsonList(m_keyBits)
        + ",\"rel\":" + JsonList(m_relBits) + "}";
}

std::string UinputState::EventsLine()
{
    std::string out;
    for (const RecordedEvent& e : m_events)
        out += (out.empty() ? "" : " ") + std::to_string(e.type) + ":" + std::to_string(e.code) + ":"
            + std::to_string(e.value);
    return out;
}

std::string UinputState::HandleCommand(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    if (line == "device")
        return DeviceLine();
    if (line == "events")
        return EventsLine();
    if (line == "clear") {
        // Only events go; the device, its name and the creation count stay.
        m_events.clear();
        return "ok";
    }
    return "error: unknown command (device, events, clear)";
}

}  // namespace uinput_emu
