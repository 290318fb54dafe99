#include "adapters/uinput/uinput_input.h"

#include "adapters/x11/vk_keymap.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The evdev code of each MouseButton, in the enum's order.
constexpr uint16_t kButtons[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE};

// Sets one capability bit. The uinput ioctls take the bit number as the
// argument itself; a uinput served from user space through FUSE (the tests'
// stand-in) can only receive ioctl data through memory, so the kernel refuses
// the plain form there with EFAULT, which real uinput never gives, and the
// number is then passed by address.
bool SetBit(int fd, unsigned long request, int bit)
{
    if (ioctl(fd, request, bit) == 0)
        return true;
    if (errno != EFAULT)
        return false;
    return ioctl(fd, request, &bit) == 0;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

UinputInputSink::UinputInputSink(std::string path) : m_path(std::move(path))
{ }

UinputInputSink::~UinputInputSink()
{
    if (m_fd >= 0) {
        ioctl(m_fd, UI_DEV_DESTROY);
        close(m_fd);
    }
}

std::string UinputInputSink::Create()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        return {};
    const int fd = open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    auto fail = [fd](const char* step) {
        const std::string why = std::string(step) + ": " + std::strerror(errno);
        close(fd);
        return why;
    };
    if (!SetBit(fd, UI_SET_EVBIT, EV_KEY))
        return fail("no key events");
    for (const KeyMapEntry& entry : KeyMapTable())
        if ((entry.use & KEYMAP_SEND) && entry.evdev && !SetBit(fd, UI_SET_KEYBIT, entry.evdev))
            return fail("no key bit");
    for (int button : kButtons)
        if (!SetBit(fd, UI_SET_KEYBIT, button))
            return fail("no button bit");
    // Pointer axes make the compositor take the device for a mouse as well,
    // so that its buttons count as clicks; it never moves.
    if (!SetBit(fd, UI_SET_EVBIT, EV_REL) || !SetBit(fd, UI_SET_RELBIT, REL_X) || !SetBit(fd, UI_SET_RELBIT, REL_Y))
        return fail("no pointer axes");
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::snprintf(setup.name, sizeof setup.name, "%s", kUinputDeviceName);
    if (ioctl(fd, UI_DEV_SETUP, &setup) != 0)
        return fail("device setup refused");
    if (ioctl(fd, UI_DEV_CREATE) != 0)
        return fail("device not created");
    m_fd = fd;
    return {};
}

bool UinputInputSink::Created()
{
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

void UinputInputSink::SendKeyLocked(uint16_t code, bool press)
{
    if (m_fd < 0)
        return;
    input_event events[2]{};
    events[0].type = EV_KEY;
    events[0].code = code;
    events[0].value = press ? 1 : 0;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    if (!WriteAll(m_fd, events, sizeof events) && !m_reportedWriteError) {
        m_reportedWriteError = true;
        std::fprintf(stderr, "kvo-tarvo: writing to %s failed: %s\n", m_path.c_str(), std::strerror(errno));
    }
}

void UinputInputSink::SendKey(InputKey key, InputAction action)
{
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return;
    const uint16_t code = EvdevCodeOfKey(key);
    if (!code) {
        const auto index = static_cast<size_t>(key);
        if (index < m_reportedKeys.size() && !m_reportedKeys.test(index)) {
            m_reportedKeys.set(index);
            std::fprintf(stderr, "kvo-tarvo: the key %s has no Linux key; dropped\n", KeyName(key));
        }
        return;
    }
    SendKeyLocked(code, action == InputAction::Press);
}

void UinputInputSink::SendButton(MouseButton button, InputAction action)
{
    const auto index = static_cast<size_t>(button);
    if (index >= std::size(kButtons))
        return;
    std::lock_guard lock(m_mutex);
    SendKeyLocked(kButtons[index], action == InputAction::Press);
}
