// The virtual mouse's transport: enumeration entries, handles, blocking reads, wake and plug/unplug signalling.
#include "adapters/sim/virtual_mouse.h"

#include "core/device/device.h"
#include "core/device/reports.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

// Handles hold this through a shared_ptr, so it outlives the transport when a handle does. The
// mutex guards every field. One condition variable serves reports, wakes, unplugging and the
// blocked count, which is why signals use notify_all: waking a single waiter could pick one whose
// condition has not changed.
struct VirtualMouse::Shared {
    // Lives inside its handle; the readers set holds bare pointers, so a handle must take its own
    // out before it is destroyed.
    struct Reader {
        std::deque<std::vector<uint8_t>> queue;
        bool wake = false;
    };
    std::mutex mutex;
    std::condition_variable cv;
    VirtualMouseModel* model = nullptr;  // null once the transport is gone
    uint64_t epoch = 0;                  // grows on every unplug: older handles are dead
    std::set<Reader*> readers;
    int openHandles = 0;
    int opens = 0;
    int blocked = 0;
    ChangeCallback callback;
};

namespace {

class VirtualHandle : public HidHandle {
public:
    VirtualHandle(std::shared_ptr<VirtualMouse::Shared> shared, uint64_t epoch, bool feature, bool reader)
        : m_shared(std::move(shared)), m_epoch(epoch), m_feature(feature)
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        ++m_shared->openHandles;
        ++m_shared->opens;
        // Only a registered reader receives reports. On any other handle ReadInputReport returns
        // Error instead of blocking.
        if (reader)
            m_shared->readers.insert(&m_reader);
    }
    ~VirtualHandle() override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        --m_shared->openHandles;
        m_shared->readers.erase(&m_reader);
    }

    // Calls the model with the transport's mutex held, so the lock order is transport first, then
    // model. The model in turn runs its callbacks with its own lock released, which keeps the two
    // from deadlocking.
    bool SendFeatureReport(const uint8_t* data, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (!Alive())
            return false;
        if (!m_feature) {
            m_shared->model->RefuseFeature(data, length);
            return false;
        }
        return m_shared->model->ReceiveFeature(data, length);
    }

    HidReadResult ReadInputReport(uint8_t* buffer, size_t length) override
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        if (!m_shared->readers.count(&m_reader))
            return {HidReadStatus::Error, 0};
        ++m_shared->blocked;
        // Tells WaitForBlockedReader that the count rose. The mutex is still held here, so that
        // waiter can go on only once the wait below has released it and this reader is really
        // waiting.
        m_shared->cv.notify_all();
        m_shared->cv.wait(lock, [&] { return !Alive() || m_reader.wake || !m_reader.queue.empty(); });
        --m_shared->blocked;
        // Checked before the queue: once the mouse is unplugged or the transport is gone, reports
        // still queued are not delivered.
        if (!Alive())
            return {HidReadStatus::Gone, 0};
        // Queued reports come before a wake, whose flag stays set meanwhile. Two queued reports
        // and one Wake give Ok, Ok, Woken.
        if (!m_reader.queue.empty()) {
            // Like hidraw: a short buffer gets the start of the report.
            const auto report = std::move(m_reader.queue.front());
            m_reader.queue.pop_front();
            const size_t n = std::min(length, report.size());
            std::copy_n(report.begin(), n, buffer);
            return {HidReadStatus::Ok, n};
        }
        // Uses up the wake. Several Wake calls before this point count as one.
        m_reader.wake = false;
        return {HidReadStatus::Woken, 0};
    }

    // The flag is remembered, so a Wake that comes before the read starts still ends that read.
    void Wake() override
    {
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_reader.wake = true;
        }
        m_shared->cv.notify_all();
    }

private:
    // Needs the shared mutex held. A handle opened at epoch 0 stays dead after an unplug and a
    // replug: the model is still there, but the epoch is 1.
    bool Alive() const { return m_shared->model != nullptr && m_shared->epoch == m_epoch; }

    std::shared_ptr<VirtualMouse::Shared> m_shared;
    const uint64_t m_epoch;
    const bool m_feature;
    VirtualMouse::Shared::Reader m_reader;
};

}  // namespace

VirtualMouse::VirtualMouse(Options options)
    : m_options(std::move(options)), m_model(m_options.lengths), m_shared(std::make_shared<Shared>())
{
    m_shared->model = &m_model;
    // The emit callback holds only a weak reference: the model runs a copy of it outside its lock,
    // and a late call then finds either a live Shared or nothing to do.
    std::weak_ptr<Shared> weak = m_shared;
    m_model.SetEmit([weak](const std::vector<uint8_t>& report) {
        auto shared = weak.lock();
        if (!shared)
            return;
        // Readers are handles of the vendor input collection, which sees
        // only its own reports, never those of the mouse collection.
        if (report.empty() || report[0] != INPUT_REPORT_ID)
            return;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            for (auto* reader : shared->readers)
                reader->queue.push_back(report);
        }
        shared->cv.notify_all();
    });
    m_model.SetPlugHandler([this](bool plugged) {
        ChangeCallback callback;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            // Only an unplug moves the epoch. Plugging in again leaves it alone, so old handles
            // cannot come back to life and the host has to open new ones.
            if (!plugged)
                ++m_shared->epoch;
            // Copied so that it runs without the mutex; a callback that calls Open or one of the
            // counters would otherwise block on the lock its own thread holds.
            callback = m_shared->callback;
        }
        m_shared->cv.notify_all();
        if (!callback)
            return;
        // Reports each path once. With sharedVendorPath the default layout gives two calls, for
        // Mouse and Vendor, not three.
        std::set<std::string> paths;
        for (Slot slot : m_options.layout) {
            if (slot == Slot::Gap || slot == Slot::ForeignKeyboard)
                continue;
            const std::string path = PathOf(slot);
            if (paths.insert(path).second)
                callback(path, plugged);
        }
    });
}

VirtualMouse::~VirtualMouse()
{
    // The model is cut off first so that it starts no new callbacks, then the null model pointer
    // marks every handle dead, and the notify lets blocked reads return Gone. Handles may be
    // destroyed after this.
    m_model.SetPlugHandler(nullptr);
    m_model.SetEmit(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->model = nullptr;
        m_shared->callback = nullptr;
    }
    m_shared->cv.notify_all();
}

// Describes a slot as if the mouse were plugged in and its opens worked; Enumerate and Open apply
// those conditions themselves. Only a Gap gives nullopt.
std::optional<HidInterfaceInfo> VirtualMouse::InfoOf(Slot slot) const
{
    HidInterfaceInfo info;
    info.vendorId = KVO_VENDOR_ID;
    info.productId = KVO_PRODUCT_ID;
    info.path = PathOf(slot);
    switch (slot) {
    case Slot::MouseCollection:
        info.usagePage = 0x0001;
        info.usage = 0x0002;
        info.inputReportByteLength = 5;
        break;
    case Slot::InputCollection:
        info.usagePage = KVO_INPUT_USAGE_PAGE;
        info.usage = KVO_VENDOR_USAGE;
        info.inputReportByteLength = static_cast<uint16_t>(m_options.lengths.inputLength);
        break;
    case Slot::FeatureCollection:
        info.usagePage = KVO_FEATURE_USAGE_PAGE;
        info.usage = KVO_VENDOR_USAGE;
        info.featureReportByteLength = static_cast<uint16_t>(m_options.lengths.featureLength);
        break;
    case Slot::ForeignKeyboard:
        info.vendorId = 0x046D;
        info.productId = 0xC31C;
        info.usagePage = 0x0001;
        info.usage = 0x0006;
        info.inputReportByteLength = 9;
        break;
    case Slot::Gap:
        return std::nullopt;
    }
    return info;
}

std::string VirtualMouse::PathOf(Slot slot) const
{
    if (std::find(m_options.layout.begin(), m_options.layout.end(), slot) == m_options.layout.end())
        return "";
    switch (slot) {
    case Slot::MouseCollection:
        return m_options.pathPrefix + "Mouse";
    case Slot::InputCollection:
        return m_options.pathPrefix + (m_options.sharedVendorPath ? "Vendor" : "Input");
    case Slot::FeatureCollection:
        return m_options.pathPrefix + (m_options.sharedVendorPath ? "Vendor" : "Feature");
    case Slot::ForeignKeyboard:
        return "/dev/OtherVendorKeyboard";
    case Slot::Gap:
        return "";
    }
    return "";
}

std::vector<std::optional<HidInterfaceInfo>> VirtualMouse::Enumerate()
{
    const bool plugged = m_model.IsPlugged();
    std::vector<std::optional<HidInterfaceInfo>> out;
    for (Slot slot : m_options.layout) {
        // An unplugged slot becomes an empty entry instead of vanishing, so the indices of the
        // others, such as the foreign keyboard, do not shift.
        if (!plugged && slot != Slot::ForeignKeyboard) {
            out.push_back(std::nullopt);
            continue;
        }
        auto info = InfoOf(slot);
        const bool fails = (slot == Slot::InputCollection && m_options.failInputOpen)
            || (slot == Slot::FeatureCollection && m_options.failFeatureOpen);
        // A collection that cannot be opened is still listed, with its usage and lengths filled
        // in; only openError tells it apart, and only when failedOpenError is not 0.
        if (info && fails)
            info->openError = m_options.failedOpenError;
        out.push_back(std::move(info));
    }
    return out;
}

std::unique_ptr<HidHandle> VirtualMouse::Open(const HidInterfaceInfo& iface, HidAccess access)
{
    std::optional<Slot> found;
    for (Slot slot : m_options.layout) {
        auto info = InfoOf(slot);
        // The path alone does not identify a collection, because both vendor collections may share
        // one; the usage page separates them.
        if (info && info->path == iface.path && info->usagePage == iface.usagePage && info->usage == iface.usage) {
            found = slot;
            break;
        }
    }
    if (!found)
        return nullptr;
    if (*found != Slot::ForeignKeyboard && !m_model.IsPlugged())
        return nullptr;
    if (*found == Slot::InputCollection && m_options.failInputOpen)
        return nullptr;
    if (*found == Slot::FeatureCollection && m_options.failFeatureOpen)
        return nullptr;
    uint64_t epoch;
    {
        // An unplug after this read leaves the new handle with an outdated epoch, so its first use
        // already fails as for any dead handle.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        epoch = m_shared->epoch;
    }
    // The access must suit the collection: a feature collection opened for reading, or an input
    // collection opened for writing, still yields a handle, but one that neither sends features
    // nor receives reports.
    const bool feature = *found == Slot::FeatureCollection && access == HidAccess::Write;
    const bool reader = *found == Slot::InputCollection && access == HidAccess::Read;
    return std::make_unique<VirtualHandle>(m_shared, epoch, feature, reader);
}

void VirtualMouse::SetChangeCallback(ChangeCallback callback)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->callback = std::move(callback);
}

int VirtualMouse::OpenHandleCount() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->openHandles;
}

int VirtualMouse::OpenCount() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->opens;
}

int VirtualMouse::BlockedReaders() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->blocked;
}

bool VirtualMouse::WaitForBlockedReader(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    // Returns at once when a reader is already blocked; the predicate also covers spurious
    // wakeups.
    return m_shared->cv.wait_for(lock, timeout, [&] { return m_shared->blocked > 0; });
}
