// The hidraw ioctls on the node: the report descriptor, the device's identity and name, and feature reports.
#include "hidraw-emu/emulator.h"

#include "core/device/device.h"

#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hidraw_emu {

namespace {

// Answers the hidraw ioctls a program issues on the opened node. Requests with the wrong ABI, a
// dead file or a foreign ioctl type are turned away first, and the rest are chosen by command
// number. Descriptor, identity and name come from fixed data. A feature report that is set goes to
// the mouse model and, if accepted, is kept in m_lastFeature under m_mutex, from where a later get
// reads it back.
constexpr uint32_t BUS_USB_ID = 0x03;
constexpr char DEVICE_NAME[] = "KVO Tarvo emulated mouse";

}  // namespace

void Emulator::Ioctl(fuse_req_t req, unsigned int cmd, fuse_file_info* fi, unsigned flags, const void* inBuf,
    size_t inSize, size_t outSize)
{
    // The flag marks a 32-bit caller on a 64-bit kernel.
    if (flags & FUSE_IOCTL_COMPAT) {
        fuse_reply_err(req, ENOSYS);
        return;
    }
    if (!IsLive(fi->fh)) {
        fuse_reply_err(req, ENODEV);
        return;
    }
    if (_IOC_TYPE(cmd) != 'H') {
        fuse_reply_err(req, ENOTTY);
        return;
    }
    const auto* in = static_cast<const uint8_t*>(inBuf);
    // Only the number is compared, since the name and feature commands encode the caller's buffer
    // length in cmd and so have no single full value.
    switch (_IOC_NR(cmd)) {
    case _IOC_NR(HIDIOCGRDESCSIZE): {
        const int size = static_cast<int>(m_descriptor.size());
        fuse_reply_ioctl(req, 0, &size, sizeof size);
        return;
    }
    case _IOC_NR(HIDIOCGRDESC): {
        hidraw_report_descriptor descriptor{};
        descriptor.size = static_cast<uint32_t>(m_descriptor.size());
        std::memcpy(descriptor.value, m_descriptor.data(), m_descriptor.size());
        // The reply never exceeds the output size the caller's command allows.
        fuse_reply_ioctl(req, 0, &descriptor, std::min(outSize, sizeof descriptor));
        return;
    }
    case _IOC_NR(HIDIOCGRAWINFO): {
        hidraw_devinfo info{};
        info.bustype = BUS_USB_ID;
        // The identity fields are signed 16-bit, so an ID above 0x7FFF is stored as a negative
        // number with the same bits.
        info.vendor = static_cast<int16_t>(KVO_VENDOR_ID);
        info.product = static_cast<int16_t>(KVO_PRODUCT_ID);
        fuse_reply_ioctl(req, 0, &info, sizeof info);
        return;
    }
    case _IOC_NR(HIDIOCGRAWNAME(0)): {
        std::vector<char> name(outSize, 0);
        // Copying at most outSize - 1 characters into a zeroed buffer keeps the terminator. The
        // result counts it: the 24-character name returns 25 for a 256-byte buffer, and 8 for an
        // 8-byte one.
        std::strncpy(name.data(), DEVICE_NAME, outSize > 0 ? outSize - 1 : 0);
        fuse_reply_ioctl(
            req, static_cast<int>(std::strlen(name.data()) + (outSize > 0 ? 1 : 0)), name.data(), name.size());
        return;
    }
    case _IOC_NR(HIDIOCSFEATURE(0)): {
        if (in == nullptr || inSize == 0) {
            fuse_reply_err(req, EINVAL);
            return;
        }
        // The model is called without m_mutex because its callbacks lock it themselves.
        if (!m_model.ReceiveFeature(in, inSize)) {
            // A report the mouse does not take stalls the control pipe.
            fuse_reply_err(req, EPIPE);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            // The first byte is the report ID, so each ID keeps only its latest accepted report.
            m_lastFeature[in[0]] = std::vector<uint8_t>(in, in + inSize);
        }
        fuse_reply_ioctl(req, static_cast<int>(inSize), in, std::min(inSize, outSize));
        return;
    }
    case _IOC_NR(HIDIOCGFEATURE(0)): {
        if (in == nullptr || inSize == 0 || in[0] != 0x07) {
            fuse_reply_err(req, EINVAL);
            return;
        }
        // Bytes that were never set read as zero. With a feature length of 8 and a stored report
        // of 3 bytes, the answer is those 3 and five zeros; a longer stored report is cut.
        std::vector<uint8_t> report(m_options.featureLength, 0);
        report[0] = 0x07;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_lastFeature.find(0x07);
            if (it != m_lastFeature.end()) {
                std::copy_n(it->second.begin(), std::min(it->second.size(), report.size()), report.begin());
            }
        }
        report.resize(std::min(report.size(), outSize));
        fuse_reply_ioctl(req, static_cast<int>(report.size()), report.data(), report.size());
        return;
    }
    default:
        fuse_reply_err(req, ENOTTY);
        return;
    }
}

}  // namespace hidraw_emu
