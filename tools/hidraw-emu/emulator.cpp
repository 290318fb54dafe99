// The emulator's side towards the virtual mouse: its reports reach every open file, plugging makes and removes the
// node, and control commands are answered.
#include "hidraw-emu/emulator.h"

#include "hidraw-emu/emulated_descriptor.h"

#include <algorithm>
#include <cerrno>

namespace hidraw_emu {

namespace {

// hidraw keeps this many unread reports per reader and drops older ones.
constexpr size_t MAX_QUEUED_REPORTS = 64;

}  // namespace

void Outbox::Send()
{
    // Each request here was already taken out of its file's parkedReads under the lock, so no
    // other path answers it a second time.
    for (auto& [req, bytes] : data) {
        fuse_reply_buf(req, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    for (auto& [req, error] : errors) {
        fuse_reply_err(req, error);
    }
    // The outbox owns these handles: each is notified once and then destroyed.
    for (fuse_pollhandle* ph : polls) {
        fuse_lowlevel_notify_poll(ph);
        fuse_pollhandle_destroy(ph);
    }
}

Emulator::Emulator(const Options& options)
    : m_options(options), m_model(VirtualMouseModel::Config{options.inputLength, options.featureLength}),
      m_descriptor(EmulatedMouseDescriptor(options.inputLength, options.featureLength))
{
    // The model calls back into this object. Both callbacks take m_mutex, so the model must not be
    // called with that lock held.
    m_model.SetEmit([this](const std::vector<uint8_t>& report) { Deliver(report); });
    m_model.SetPlugHandler([this](bool plugged) { plugged ? PlugNode() : UnplugNode(); });
}

std::string Emulator::HandleCommand(const std::string& line)
{
    if (line == "log") {
        return LogLine();
    }
    return m_model.HandleCommand(line);
}

// Every open file gets every report, as every hidraw reader does.
void Emulator::Deliver(const std::vector<uint8_t>& report)
{
    Outbox out;
    {
        std::lock_guard lock(m_mutex);
        if (!m_plugged) {
            return;
        }
        for (auto& [handle, file] : m_files) {
            if (file.dead) {
                continue;
            }
            // Reads park only while the queue is empty, and reports queue only while no read is
            // parked, so a file never has both. The longest waiting read gets the report.
            if (!file.parkedReads.empty()) {
                fuse_req_t req = file.parkedReads.front();
                file.parkedReads.pop_front();
                std::vector<uint8_t> bytes = report;
                auto size = m_readSizes.find(req);
                if (size != m_readSizes.end()) {
                    // The report is cut to the size the read asked for and the rest is lost: a
                    // 4-byte read of an 8-byte report gets the first 4 bytes.
                    bytes.resize(std::min(bytes.size(), size->second));
                    m_readSizes.erase(size);
                }
                out.data.emplace_back(req, std::move(bytes));
                continue;
            }
            // With 64 reports unread, the oldest goes before the new one is added, so the queue
            // never exceeds 64.
            if (file.queued.size() >= MAX_QUEUED_REPORTS) {
                file.queued.pop_front();
            }
            file.queued.push_back(report);
            if (file.pollHandle != nullptr) {
                // Taking the handle out means later reports send no further notification until
                // Poll stores a new one.
                out.polls.push_back(std::exchange(file.pollHandle, nullptr));
            }
        }
    }
    out.Send();
}

void Emulator::UnplugNode()
{
    Outbox out;
    {
        std::lock_guard lock(m_mutex);
        m_plugged = false;
        for (auto& [handle, file] : m_files) {
            // The entry stays in m_files until Release, so later calls on this handle find it dead
            // and get ENODEV.
            file.dead = true;
            file.queued.clear();
            for (fuse_req_t parked : file.parkedReads) {
                out.errors.emplace_back(parked, EIO);
                m_readSizes.erase(parked);
            }
            file.parkedReads.clear();
            if (file.pollHandle != nullptr) {
                out.polls.push_back(std::exchange(file.pollHandle, nullptr));
            }
        }
    }
    // The link goes before the waiting readers are woken, so a program that reacts to the error no
    // longer finds it.
    RemoveLink();
    out.Send();
}

void Emulator::PlugNode()
{
    {
        std::lock_guard lock(m_mutex);
        m_plugged = true;
        // A new inode, so nothing opened on the old node reaches the new.
        ++m_nodeIno;
    }
    // The link comes after m_plugged is set, because a program that follows it at once needs
    // Lookup and Open to succeed.
    CreateLink();
}

std::string Emulator::LogLine()
{
    // Reports are separated by spaces and refused ones start with '!'. An accepted 07 0A followed
    // by a refused 06 gives "070A !06", and an empty log gives "-".
    std::string line;
    for (const VirtualMouseModel::LoggedReport& report : m_model.Log()) {
        if (!line.empty()) {
            line += ' ';
        }
        if (!report.accepted) {
            line += '!';
        }
        for (uint8_t byte : report.bytes) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // High half first: 0xA5 becomes 'A' and then '5'.
            line += kHex[byte >> 4];
            line += kHex[byte & 0x0F];
        }
    }
    return line.empty() ? "-" : line;
}

}  // namespace hidraw_emu
