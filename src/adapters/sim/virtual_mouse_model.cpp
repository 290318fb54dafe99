// The protocol model of the mouse: feature reports in, state and button reports out, the text control commands.
#include "adapters/sim/virtual_mouse_model.h"

#include "core/device/reports.h"
#include "core/profile/function_codes.h"

#include <algorithm>
#include <sstream>

VirtualMouseModel::VirtualMouseModel(Config config) : m_config(config)
{ }

void VirtualMouseModel::SetEmit(std::function<void(const std::vector<uint8_t>&)> emit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_emit = std::move(emit);
}

void VirtualMouseModel::SetPlugHandler(std::function<void(bool)> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plugHandler = std::move(handler);
}

bool VirtualMouseModel::ReceiveFeature(const uint8_t* data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied before any check, so a refused report is logged with its bytes as well.
    LoggedReport entry{std::vector<uint8_t>(data, data + length), false};
    // The order matters: both length checks come before data[0] is read, so an empty report is
    // refused without touching its bytes. The minimum of 4 protects data[2] and data[3] below when
    // featureLength is configured smaller.
    if (!m_plugged || length != m_config.featureLength || length < 4 || data[0] != FEATURE_REPORT_ID) {
        ++m_refused;
        m_log.push_back(std::move(entry));
        return false;
    }
    entry.accepted = true;
    m_log.push_back(std::move(entry));
    ++m_accepted;
    const uint8_t first = data[2];
    const uint8_t second = data[3];
    switch (data[1]) {
    case CMD_BUTTON:
        // Index 0 is unused. A button number outside 1 to 6 changes nothing, yet the report counts
        // as accepted, just like an unknown command.
        if (first >= 1 && first <= 6)
            m_functions[first] = second;
        break;
    case CMD_WHEEL:
        m_wheel = first;
        break;
    case CMD_DPI_LED:
        m_level = first;
        // The level is stored whatever its value, but the step and lighting tables have four
        // entries, so only levels 0 to 3 reach them. Example: 0xB4 gives step (11 + 8) & 15 = 3
        // and lighting 4; a high nibble of 1 gives step 9.
        if (first < 4) {
            // Undo DpiLedByte: the high nibble is 8 + step modulo 16.
            m_steps[first] = ((second >> 4) + 8) & 0x0F;
            m_lighting[first] = second & 0x0F;
        }
        break;
    case CMD_HOST_EXIT:
        m_goodbye = true;
        break;
    default:
        break;  // the mouse ignores commands it does not know
    }
    return true;
}

void VirtualMouseModel::RefuseFeature(const uint8_t* data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_refused;
    m_log.push_back(LoggedReport{std::vector<uint8_t>(data, data + length), false});
}

// Builds the report and copies the callback under the lock, then emits after releasing it, so the
// receiver may take its own locks or call back into the model.
bool VirtualMouseModel::SendButton(int windowButton, bool press)
{
    if (windowButton < 1 || windowButton > 6)
        return false;
    std::function<void(const std::vector<uint8_t>&)> emit;
    std::vector<uint8_t> report;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plugged)
            return false;
        const uint8_t deviceButton = kDeviceButtonCodes[static_cast<size_t>(windowButton - 1)];
        // True means that the button was valid and the mouse plugged in, not that a report went
        // out. A button never configured holds -1 and therefore also stays silent.
        if (m_functions[deviceButton] != DEVICE_FUNC_HOST)
            return true;  // the mouse acts itself
        // At least two bytes, so the ID and the code fit however small inputLength is; the rest is
        // zero padding.
        report.assign(std::max<size_t>(m_config.inputLength, 2), 0);
        report[0] = INPUT_REPORT_ID;
        // Device button 3 gives 0xF3 when pressed. A release is 0x00 for every button, so the
        // report does not say which one was let go.
        report[1] = press ? static_cast<uint8_t>(0xF0 + deviceButton) : 0x00;
        emit = m_emit;
    }
    if (emit)
        emit(report);
    return true;
}

// The report has a fixed five bytes, independent of inputLength. VirtualMouse drops it because its
// ID is not INPUT_REPORT_ID. Without an emit callback the result is still true.
bool VirtualMouseModel::Move()
{
    std::function<void(const std::vector<uint8_t>&)> emit;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plugged)
            return false;
        emit = m_emit;
    }
    // Report ID 1, buttons, x, y, wheel.
    if (emit)
        emit({0x01, 0x00, 0x01, 0x00, 0x00});
    return true;
}

bool VirtualMouseModel::Press(int windowButton)
{
    return SendButton(windowButton, true);
}
bool VirtualMouseModel::Release(int windowButton)
{
    return SendButton(windowButton, false);
}

// The state changes before the handler runs, so a handler that asks IsPlugged sees the new value.
// It must run unlocked: VirtualMouse's handler takes the transport's mutex, which another thread
// may hold while waiting for this one. Functions, wheel, level and lighting survive the unplug.
bool VirtualMouseModel::Unplug()
{
    std::function<void(bool)> handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plugged)
            return false;
        m_plugged = false;
        handler = m_plugHandler;
    }
    if (handler)
        handler(false);
    return true;
}

bool VirtualMouseModel::Plug()
{
    std::function<void(bool)> handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_plugged)
            return false;
        m_plugged = true;
        handler = m_plugHandler;
    }
    if (handler)
        handler(true);
    return true;
}

bool VirtualMouseModel::IsPlugged() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_plugged;
}

std::string VirtualMouseModel::HandleCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty())
        return "error: empty command";
    if (verb == "press" || verb == "release") {
        std::string arg;
        in >> arg;
        std::string rest;
        in >> rest;
        // Exactly one character is accepted, so "12" and "03" are errors, as is a second word
        // after the number.
        if (arg.size() != 1 || arg[0] < '1' || arg[0] > '6' || !rest.empty())
            return "error: " + verb + " takes a button number 1 to 6";
        if (!IsPlugged())
            return "error: the mouse is unplugged";
        const int button = arg[0] - '0';
        const bool ok = verb == "press" ? Press(button) : Release(button);
        // The mouse can be unplugged by another thread after the check above, so a failure here
        // gets the same message.
        return ok ? "ok" : "error: the mouse is unplugged";
    }
    std::string rest;
    in >> rest;
    // Tested before the verb is recognised, so an unknown verb followed by a word gets this
    // message and not the list of commands.
    if (!rest.empty())
        return "error: " + verb + " takes no argument";
    if (verb == "move")
        return Move() ? "ok" : "error: the mouse is unplugged";
    if (verb == "unplug")
        return Unplug() ? "ok" : "error: already unplugged";
    if (verb == "plug")
        return Plug() ? "ok" : "error: already plugged";
    if (verb == "state")
        return StateJson();
    return "error: unknown command (press N, release N, move, unplug, plug, state)";
}

std::string VirtualMouseModel::StateJson() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::ostringstream out;
    auto list = [&out](const int* values, int count) {
        out << '[';
        for (int i = 0; i < count; ++i)
            out << (i ? "," : "") << values[i];
        out << ']';
    };
    out << "{\"functions\":";
    // Starts at index 1 because entry 0 stands for no button. Values never set appear as -1.
    list(m_functions + 1, 6);
    out << ",\"wheel\":" << m_wheel << ",\"level\":" << m_level << ",\"steps\":";
    list(m_steps, 4);
    out << ",\"lighting\":";
    list(m_lighting, 4);
    out << ",\"goodbye\":" << (m_goodbye ? "true" : "false") << ",\"reports\":" << m_accepted
        << ",\"refused\":" << m_refused << '}';
    return out.str();
}

// Gives -1 both for a number out of range and for a button not yet configured; Step and Lighting
// do the same for levels.
int VirtualMouseModel::DeviceFunction(int deviceButton) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return deviceButton >= 1 && deviceButton <= 6 ? m_functions[deviceButton] : -1;
}
int VirtualMouseModel::Wheel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wheel;
}
int VirtualMouseModel::Level() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_level;
}
int VirtualMouseModel::Step(int level) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return level >= 0 && level < 4 ? m_steps[level] : -1;
}
int VirtualMouseModel::Lighting(int level) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return level >= 0 && level < 4 ? m_lighting[level] : -1;
}
bool VirtualMouseModel::Goodbye() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_goodbye;
}
int VirtualMouseModel::AcceptedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}
int VirtualMouseModel::RefusedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refused;
}
std::vector<VirtualMouseModel::LoggedReport> VirtualMouseModel::Log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}
std::vector<std::vector<uint8_t>> VirtualMouseModel::AcceptedReports() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::vector<uint8_t>> out;
    for (const auto& entry : m_log)
        if (entry.accepted)
            out.push_back(entry.bytes);
    return out;
}
// Empties only the log, and with it AcceptedReports. AcceptedCount, RefusedCount and the device
// state keep their values.
void VirtualMouseModel::ClearLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}
