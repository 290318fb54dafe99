// The hidraw transport and the device monitor against the emulated mouse:
// enumeration, the bytes of an apply, input reads, waking, unplug and plug.
#include "adapters/hidraw/device_monitor.h"
#include "adapters/hidraw/hidraw_transport.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/listener.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "emulated_mouse.h"
#include "support/test_ports.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Generous limits for the harness only: a hung read fails the test instead
// of hanging it; nothing here measures speed.
constexpr auto kWait = 10s;

// A read's result with the bytes it returned, cut to the length the transport reported, so
// comparing bytes with an expected vector checks the length as well.
struct ReadOutcome {
    HidReadResult result;
    std::vector<uint8_t> bytes;
};

// Reads on another thread; a read still blocked after kWait is woken and
// reported as a failure.
ReadOutcome ReadWithTimeout(HidHandle& handle, size_t length)
{
    // The handle is captured by reference and must outlive the read; the get() at the end makes
    // sure of that, as it waits for the thread.
    auto future = std::async(std::launch::async, [&handle, length] {
        ReadOutcome outcome;
        // Filled with a value the expected reports do not contain: a byte the transport counts but
        // never writes shows up as 0xEE instead of passing for a zero.
        outcome.bytes.assign(length, 0xEE);
        outcome.result = handle.ReadInputReport(outcome.bytes.data(), outcome.bytes.size());
        outcome.bytes.resize(outcome.result.length);
        return outcome;
    });
    if (future.wait_for(kWait) != std::future_status::ready) {
        ADD_FAILURE() << "the read did not end within the harness timeout";
        // Without this wake the get() below would wait forever on the thread that is still
        // blocked.
        handle.Wake();
    }
    return future.get();
}

// Polls every 5 ms from the calling thread until the predicate holds, or gives false once kWait
// has passed. A predicate that is already true returns without any sleep. What it reads is usually
// changed by another thread, so it has to be an atomic or guarded in some other way.
template <typename Predicate> bool WaitUntil(Predicate predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Arrivals and removals the monitor reported.
class ChangeLog {
public:
    // The returned function keeps a pointer to this log, so the log must outlive its last call. It
    // may be called from any thread, as the list is only touched under the mutex.
    HidTransport::ChangeCallback Callback()
    {
        return [this](const std::string& path, bool arrived) {
            std::lock_guard lock(m_mutex);
            m_events.emplace_back(path, arrived);
            m_cv.notify_all();
        };
    }
    // Looks through everything recorded so far, so an event that came before the call counts too.
    // A match is not removed: waiting twice for the same path and direction succeeds the second
    // time on the old event.
    bool WaitFor(const std::string& path, bool arrived)
    {
        std::unique_lock lock(m_mutex);
        // The predicate runs under the lock and again after each wakeup, so spurious wakeups do no
        // harm; at the timeout its last value is returned.
        return m_cv.wait_for(lock, kWait, [&] {
            for (const auto& event : m_events) {
                if (event.first == path && event.second == arrived) {
                    return true;
                }
            }
            return false;
        });
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::pair<std::string, bool>> m_events;
};

// Drops the empty slots and keeps the order of the rest, so a position in the result still follows
// the order of enumeration.
std::vector<HidInterfaceInfo> Present(const std::vector<std::optional<HidInterfaceInfo>>& slots)
{
    std::vector<HidInterfaceInfo> result;
    for (const auto& slot : slots) {
        if (slot) {
            result.push_back(*slot);
        }
    }
    return result;
}

// Finds a collection by page, with usage 1 only: that fits the vendor pages 0xFF00 and 0xFF01,
// while the mouse collection (page 0x01, usage 2) is never found here. The pointer leads into the
// list and is valid only while that list lives unchanged.
const HidInterfaceInfo* FindCollection(const std::vector<HidInterfaceInfo>& list, uint16_t page)
{
    for (const HidInterfaceInfo& info : list) {
        if (info.usagePage == page && info.usage == 1) {
            return &info;
        }
    }
    return nullptr;
}

class HidrawEmulatorTest : public testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs,
    // then with no transport.
    void SetUp() override
    {
        const std::string skip = EmulatedMouse::SkipReason();
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        std::string error;
        ASSERT_TRUE(m_mouse.Start(error)) << error;
        m_transport = CreateHidrawTransport(m_mouse.DeviceDir());
    }

    // Takes things down from the user to the used: first no more change callbacks, then the device
    // link closes while a transport is still behind m_forward, then the pointer to the transport
    // is cleared before the transport goes. The emulator stops after its clients, and the program
    // folder goes last.
    void TearDown() override
    {
        if (m_transport) {
            m_transport->SetChangeCallback(nullptr);
        }
        m_device.Close();
        m_forward.target = nullptr;
        m_transport.reset();
        m_mouse.Stop();
        m_app.Remove();
    }

    // Enumerates anew on each call, so after a replug it opens the node that is there now. Gives
    // null when no such collection is listed, which is why callers assert on the handle.
    std::unique_ptr<HidHandle> OpenCollection(uint16_t page, HidAccess access)
    {
        const auto list = Present(m_transport->Enumerate());
        // This points into the local list, which therefore has to stay alive until Open has
        // returned.
        const HidInterfaceInfo* info = FindCollection(list, page);
        return info ? m_transport->Open(*info, access) : nullptr;
    }

    // Discovery over the transport, with a program folder for the files an
    // apply writes.
    void OpenThroughDeviceLink()
    {
        ASSERT_TRUE(m_app.Create("kvo-hidraw-app-")) << m_app.Error();
        m_appDir = m_app.String();
        program.paths = DeriveProgramPaths(m_appDir);
        // The program reaches the transport only through m_forward, so the target has to be set
        // before the device link opens.
        m_forward.target = m_transport.get();
        ASSERT_TRUE(m_device.Open());
    }

    // The order of these members matters: program takes the address of m_forward in its
    // initializer, and m_device is a reference into program.
    ForwardingTransport m_forward;
    Program program{TestPorts({.hid = &m_forward})};
    MouseConnection& m_device = program.device;
    EmulatedMouse m_mouse;
    std::unique_ptr<HidTransport> m_transport;
    TempDir m_app;
    std::string m_appDir;
};

TEST_F(HidrawEmulatorTest, EnumeratesOneEntryPerTopLevelCollection)
{
    const auto slots = m_transport->Enumerate();
    // Must be fatal, as the loop below indexes three slots.
    ASSERT_EQ(slots.size(), 3u);
    const std::string path = m_mouse.NodePath();
    struct Expected {
        uint16_t page, usage, in, feature;
    };
    // Page, usage, input and feature length. The lengths count the report ID byte: the 8 of the
    // last entry is the ID 0x07 and seven data bytes, as in the feature reports the tests below
    // send.
    const Expected expected[] = {{0x01, 0x02, 5, 0}, {0xFF00, 1, 8, 0}, {0xFF01, 1, 0, 8}};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(slots[i].has_value());
        const HidInterfaceInfo& info = *slots[i];
        EXPECT_EQ(info.path, path);
        EXPECT_EQ(info.vendorId, 0x18F8);
        EXPECT_EQ(info.productId, 0x0F99);
        EXPECT_EQ(info.usagePage, expected[i].page);
        EXPECT_EQ(info.usage, expected[i].usage);
        EXPECT_EQ(info.inputReportByteLength, expected[i].in);
        EXPECT_EQ(info.outputReportByteLength, 0);
        EXPECT_EQ(info.featureReportByteLength, expected[i].feature);
    }
}

TEST_F(HidrawEmulatorTest, ApplySendsTheExactReportsIntoTheDevice)
{
    OpenThroughDeviceLink();
    // Window buttons 4 and 5 are swapped in the device. Window button 4 with function 5 goes out
    // as 07 10 05 05, and window button 5 with function 4 as 07 10 04 04. Function 6 is sent as
    // 0x1F, so button 6 gives 07 10 06 1F.
    const int functions[] = {1, 2, 3, 5, 4, 6};
    // The profile counts buttons from 1, the list above from 0.
    for (int button = 1; button <= 6; ++button) {
        program.profile.buttonFunctions[button] = functions[button - 1];
    }
    program.profile.wheel = 1;
    program.profile.dpiLevel = 2;
    program.profile.dpiSteps[2] = 4;
    program.profile.lighting = 2;

    ApplyProfile(ApplyPartsOf(program));

    // Six button reports in window order, then one for the wheel and one that carries DPI level,
    // step and lighting together. The order is part of what is checked.
    EXPECT_EQ(m_mouse.Command("log"),
        "0710010100000000 0710020200000000 0710030300000000 0710050500000000 "
        "0710040400000000 0710061F00000000 0711010000000000 070902C200000000");
    // The functions are listed by device button here, so the swapped pair reads 4, 5, and 31 is
    // the 0x1F of button 6. Slots that the apply did not send stay at -1, and the 8 reports are 6
    // + 1 + 1.
    EXPECT_EQ(m_mouse.Command("state"),
        "{\"functions\":[1,2,3,4,5,31],\"wheel\":1,\"level\":2,\"steps\":[-1,-1,4,-1],"
        "\"lighting\":[-1,-1,2,-1],\"goodbye\":false,\"reports\":8,\"refused\":0}");
}

TEST_F(HidrawEmulatorTest, APressReachesTheListener)
{
    OpenThroughDeviceLink();
    // Button 6 served by the program: the mouse reports it.
    program.profile.buttonFunctions[6] = 6;
    ApplyProfile(ApplyPartsOf(program), RunClick::Ask);  // as the apply button does
    // Shows that the apply alone did not start the driver, so the wait below can only be met by
    // the click.
    ASSERT_FALSE(program.handover.driverRunning.load());

    ListenerThread listener(ListenerPartsOf(program));
    listener.Start();
    // The run click: the press is ignored, the release starts the driver.
    ASSERT_EQ(m_mouse.Command("press 6"), "ok");
    ASSERT_EQ(m_mouse.Command("release 6"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.handover.driverRunning.load(); }));
    // The click that started the driver must not also count as a button event; otherwise the next
    // wait would be met before the second press.
    EXPECT_FALSE(program.handover.buttonEvent.load());

    ASSERT_EQ(m_mouse.Command("press 6"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.handover.buttonEvent.load(); }));
    // The code is 0xF0 plus the device's button number; button 6 has the same number in the window
    // and in the device.
    EXPECT_EQ(program.handover.eventCode.load(), 0xF6);
    // The listener works on parts of the fixture's program, so it is stopped before TearDown
    // closes the device.
    listener.Stop();
}

TEST_F(HidrawEmulatorTest, APressReachesABlockedReadAndWakeEndsOne)
{
    auto reader = OpenCollection(0xFF00, HidAccess::Read);
    auto writer = OpenCollection(0xFF01, HidAccess::Write);
    ASSERT_TRUE(reader && writer);
    // Sets device button 4 to 0x1F, the value an apply sends for function 6, so that the mouse
    // reports this button to the host.
    const uint8_t hostButton[8] = {0x07, 0x10, 0x04, 0x1F, 0, 0, 0, 0};
    ASSERT_TRUE(writer->SendFeatureReport(hostButton, sizeof hostButton));

    // Wake ends a read that has nothing to return, and only that one.
    auto woken = std::async(std::launch::async, [&] { return ReadWithTimeout(*reader, 8); });
    std::this_thread::sleep_for(50ms);  // let it block; the result is the same if it has not yet
    reader->Wake();
    EXPECT_EQ(woken.get().result.status, HidReadStatus::Woken);

    // Window button 5 is device button 4.
    ASSERT_EQ(m_mouse.Command("press 5"), "ok");
    // The press was answered before this read begins, so the report has to be kept for the open
    // handle until it is read.
    ReadOutcome press = ReadWithTimeout(*reader, 8);
    ASSERT_EQ(press.result.status, HidReadStatus::Ok);
    EXPECT_EQ(press.bytes, (std::vector<uint8_t>{0x06, 0xF4, 0, 0, 0, 0, 0, 0}));

    ASSERT_EQ(m_mouse.Command("release 5"), "ok");
    ReadOutcome release = ReadWithTimeout(*reader, 8);
    ASSERT_EQ(release.result.status, HidReadStatus::Ok);
    // A release has 0 in byte 1 whichever button it was; only the press names the button (0xF4 for
    // device button 4).
    EXPECT_EQ(release.bytes, (std::vector<uint8_t>{0x06, 0x00, 0, 0, 0, 0, 0, 0}));
}

// The node also carries the ordinary mouse collection. Its pointer reports
// (ID 1, buttons byte 0) must not reach a reader of the vendor collection,
// where byte 1 = 0 reads as a release and stops a hold-mode macro.
TEST_F(HidrawEmulatorTest, AVendorReaderSeesNoReportsOfTheMouseCollection)
{
    auto reader = OpenCollection(0xFF00, HidAccess::Read);
    auto writer = OpenCollection(0xFF01, HidAccess::Write);
    ASSERT_TRUE(reader && writer);
    const uint8_t hostButton[8] = {0x07, 0x10, 0x02, 0x1F, 0, 0, 0, 0};
    ASSERT_TRUE(writer->SendFeatureReport(hostButton, sizeof hostButton));

    // The pointer report is sent before the press. If it got through to the vendor reader, it
    // would be the first thing read and the comparison with 0xF2 would fail.
    ASSERT_EQ(m_mouse.Command("move"), "ok");
    ASSERT_EQ(m_mouse.Command("press 2"), "ok");
    ReadOutcome press = ReadWithTimeout(*reader, 8);
    ASSERT_EQ(press.result.status, HidReadStatus::Ok);
    EXPECT_EQ(press.bytes, (std::vector<uint8_t>{0x06, 0xF2, 0, 0, 0, 0, 0, 0}));

    // The mouse collection's own reader still gets its reports.
    const auto list = Present(m_transport->Enumerate());
    ASSERT_FALSE(list.empty());
    ASSERT_EQ(list[0].usagePage, 0x01);
    // Taken by position, since FindCollection only matches usage 1.
    auto pointer = m_transport->Open(list[0], HidAccess::Read);
    ASSERT_TRUE(pointer);
    // A new move, so that there is a report sent after this handle was opened.
    ASSERT_EQ(m_mouse.Command("move"), "ok");
    ReadOutcome moved = ReadWithTimeout(*pointer, 5);
    ASSERT_EQ(moved.result.status, HidReadStatus::Ok);
    EXPECT_EQ(moved.bytes.at(0), 0x01);
}

TEST_F(HidrawEmulatorTest, UnplugEndsTheReadAsGoneAndPlugIsAnArrival)
{
    ChangeLog changes;
    m_transport->SetChangeCallback(changes.Callback());
    auto reader = OpenCollection(0xFF00, HidAccess::Read);
    auto writer = OpenCollection(0xFF01, HidAccess::Write);
    ASSERT_TRUE(reader && writer);

    auto pending = std::async(std::launch::async, [&] { return ReadWithTimeout(*reader, 8); });
    std::this_thread::sleep_for(50ms);  // let it block; an earlier unplug gives the same result
    ASSERT_EQ(m_mouse.Command("unplug"), "ok");
    // Gone and not Woken: a reader can tell the loss of the device from a request to stop.
    EXPECT_EQ(pending.get().result.status, HidReadStatus::Gone);
    EXPECT_TRUE(changes.WaitFor(m_mouse.NodePath(), false));

    // The old handles stay dead; the node is no longer listed.
    EXPECT_EQ(ReadWithTimeout(*reader, 8).result.status, HidReadStatus::Gone);
    const uint8_t report[8] = {0x07, 0x20, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(writer->SendFeatureReport(report, sizeof report));
    // Checked on the raw slots and not through Present, so an empty slot left behind for the node
    // would fail too.
    EXPECT_TRUE(m_transport->Enumerate().empty());

    ASSERT_EQ(m_mouse.Command("plug"), "ok");
    EXPECT_TRUE(changes.WaitFor(m_mouse.NodePath(), true));
    EXPECT_EQ(Present(m_transport->Enumerate()).size(), 3u);
    // A fresh handle is opened, as those from before the unplug do not come back to life with the
    // node.
    auto newWriter = OpenCollection(0xFF01, HidAccess::Write);
    ASSERT_TRUE(newWriter);
    EXPECT_TRUE(newWriter->SendFeatureReport(report, sizeof report));
    // The report refused while the mouse was away has now arrived: it is the one the emulator
    // shows as goodbye.
    EXPECT_NE(m_mouse.Command("state").find("\"goodbye\":true"), std::string::npos);
}

// The paths the monitor reports are the enumerated ones, so the device link
// recognises its own mouse leaving and coming back.
TEST_F(HidrawEmulatorTest, DeviceLinkFollowsUnplugAndPlug)
{
    OpenThroughDeviceLink();
    // Atomic because the callback may run on another thread than the waiting test. Only changes
    // the device link recognises as the loss of its own mouse are counted.
    std::atomic<int> removals{0};
    m_transport->SetChangeCallback([this, &removals](const std::string& path, bool arrived) {
        if (m_device.DeviceNodeChanged(path, arrived) == DeviceChange::Removed)
            ++removals;
    });

    ASSERT_EQ(m_mouse.Command("unplug"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return removals.load() == 1; }));
    EXPECT_FALSE(m_device.IsPresent());

    ASSERT_EQ(m_mouse.Command("plug"), "ok");
    // The test does not call Open again: handing the arrival to DeviceNodeChanged is what has to
    // bring the device back.
    ASSERT_TRUE(WaitUntil([this] { return m_device.IsPresent(); }));
    EXPECT_EQ(m_device.Snapshot()->featureCollection.featureReportByteLength, 8);
    // The callback refers to the local counter, so it is cleared before the counter goes out of
    // scope.
    m_transport->SetChangeCallback(nullptr);
}

TEST_F(HidrawEmulatorTest, HandlesAreCloseOnExec)
{
    auto reader = OpenCollection(0xFF00, HidAccess::Read);
    auto writer = OpenCollection(0xFF01, HidAccess::Write);
    ASSERT_TRUE(reader && writer);
    int nodes = 0;
    // Each entry here is a link from a descriptor number of this process to what it has open.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor may be closed between the listing and the reading of its link; such an
        // entry gives an error code and is passed over.
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        // rfind with position 0 tests for a prefix. Event descriptors are checked for the flag as
        // well, but only nodes under the mount are counted below.
        const bool ours = target.rfind(m_mouse.MountDir(), 0) == 0 || target == "anon_inode:[eventfd]";
        if (ec || !ours) {
            continue;
        }
        const int fd = std::stoi(entry.path().filename().string());
        nodes += target.rfind(m_mouse.MountDir(), 0) == 0;
        // Without the flag, a program started from this process would inherit the descriptor and
        // keep the node open.
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << target;
    }
    // One node each for reader and writer. This proves that the loop really saw them, and that
    // enumerating left no further node open.
    EXPECT_EQ(nodes, 2);
}

// The emulator itself parks a plain blocking read until the mouse sends,
// and ends it with EINTR when the reader is interrupted by a signal.
TEST_F(HidrawEmulatorTest, EmulatorAnswersParkedAndInterruptedReads)
{
    // Opened directly, past the transport, and without O_NONBLOCK, so that read really waits in
    // the emulator.
    const int fd = open(m_mouse.NodePath().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const uint8_t hostButton[8] = {0x07, 0x10, 0x01, 0x1F, 0, 0, 0, 0};
    auto writer = OpenCollection(0xFF01, HidAccess::Write);
    ASSERT_TRUE(writer && writer->SendFeatureReport(hostButton, sizeof hostButton));

    auto parked = std::async(std::launch::async, [fd] {
        uint8_t buffer[8] = {};
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A failed read gives -1, which must not be used as the end of the range.
        return std::make_pair(n, std::vector<uint8_t>(buffer, buffer + (n > 0 ? n : 0)));
    });
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(m_mouse.Command("press 1"), "ok");
    ASSERT_EQ(parked.wait_for(kWait), std::future_status::ready);
    const auto [n, bytes] = parked.get();
    EXPECT_EQ(n, 8);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x06, 0xF1, 0, 0, 0, 0, 0, 0}));

    struct sigaction action { };
    // An empty handler, not SIG_IGN: an ignored signal would not interrupt the read, and the
    // default action of SIGUSR1 would end the process.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the read must come back
    struct sigaction old { };
    sigaction(SIGUSR1, &action, &old);
    // std::async gives no access to its thread, so the thread hands out its own ID for
    // pthread_kill.
    std::promise<pthread_t> self;
    auto interrupted = std::async(std::launch::async, [fd, &self] {
        self.set_value(pthread_self());
        uint8_t buffer[8];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // errno belongs to the thread, so it has to be returned from here and cannot be read by
        // the test afterwards.
        return got < 0 ? errno : 0;
    });
    const pthread_t thread = self.get_future().get();
    // Signals until the read comes back: one sent before the read is parked
    // would only end the sleep of an earlier step.
    std::future_status status = std::future_status::timeout;
    // At most 200 rounds of 50 ms, which is the same 10 s as kWait.
    for (int i = 0; i < 200 && status != std::future_status::ready; ++i) {
        pthread_kill(thread, SIGUSR1);
        status = interrupted.wait_for(50ms);
    }
    if (status != std::future_status::ready) {
        ADD_FAILURE() << "the interrupted read did not come back";
        m_mouse.Command("press 1");  // ends it so the test can finish
    }
    EXPECT_EQ(interrupted.get(), EINTR);
    // Signal handlers apply to the whole process, so the earlier one is put back for the tests
    // that follow.
    sigaction(SIGUSR1, &old, nullptr);
    close(fd);
}

TEST(DeviceMonitor, ReportsHidrawNodesOfAPlainFolderOnly)
{
    TempDir temp;
    ASSERT_TRUE(temp.Create("kvo-monitor-")) << temp.Error();
    const std::string dir = temp.String();
    ChangeLog changes;
    std::mutex mutex;
    std::vector<std::string> seen;
    // Started with a trailing slash, while the paths expected below have just one slash before the
    // name.
    auto monitor = DeviceMonitor::Start(dir + "/", [&](const std::string& path, bool arrived) {
        std::lock_guard lock(mutex);
        seen.push_back((arrived ? "+" : "-") + path);
        // The entry is added to seen before the log is notified, so once WaitFor returns, seen
        // already holds that event.
        changes.Callback()(path, arrived);
    });
    ASSERT_TRUE(monitor);
    EXPECT_FALSE(monitor->UsesUdev());
    // Only the last name is "hidraw" followed by digits alone. It is created last, so wrong
    // reports of the others would already stand before it in seen.
    for (const char* name : {"hidrawx", "hidraw", "event3", "hidraw12"}) {
        close(open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    }
    EXPECT_TRUE(changes.WaitFor(dir + "/hidraw12", true));
    std::filesystem::remove(dir + "/hidraw12");
    EXPECT_TRUE(changes.WaitFor(dir + "/hidraw12", false));
    // The monitor ends before the comparison, which is meant to see the final list: exactly one
    // arrival and one removal, with no duplicates.
    monitor.reset();
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen, (std::vector<std::string>{"+" + dir + "/hidraw12", "-" + dir + "/hidraw12"}));
    }
}

TEST(DeviceMonitor, NodeNamesAndPaths)
{
    EXPECT_TRUE(IsHidrawNodeName("hidraw0"));
    EXPECT_TRUE(IsHidrawNodeName("hidraw63"));
    EXPECT_FALSE(IsHidrawNodeName("hidraw"));
    EXPECT_FALSE(IsHidrawNodeName("hidraw1a"));
    EXPECT_FALSE(IsHidrawNodeName("xhidraw1"));
    // A folder gives the same path with or without its trailing slash, so paths can be compared as
    // plain strings.
    EXPECT_EQ(HidrawNodePath("/dev/", "hidraw3"), "/dev/hidraw3");
    EXPECT_EQ(HidrawNodePath("/dev", "hidraw3"), "/dev/hidraw3");
    EXPECT_EQ(HidrawNodePath("/", "hidraw3"), "/hidraw3");
}

TEST_F(HidrawEmulatorTest, ANodeThatRefusesWritingIsListedWithTheRefusal)
{
    // The fixture's node may be opened: its entries say nothing.
    for (const auto& slot : m_transport->Enumerate()) {
        ASSERT_TRUE(slot.has_value());
        EXPECT_EQ(slot->openError, 0);
    }
    // A node of the mouse that the user may read but not write, as without
    // the udev rule.
    EmulatedMouse refusing;
    // Options only count for the next Start, so this has to come first. The fixture's own emulator
    // keeps running beside this one.
    refusing.AddOption("--deny-write");
    std::string error;
    ASSERT_TRUE(refusing.Start(error)) << error;
    auto transport = CreateHidrawTransport(refusing.DeviceDir());
    const auto slots = transport->Enumerate();
    // The refusal does not hide the node: its collections are still listed, each with the error,
    // so the program can tell a denied mouse from a missing one.
    ASSERT_EQ(slots.size(), 3u);
    for (const auto& slot : slots) {
        ASSERT_TRUE(slot.has_value());
        EXPECT_EQ(slot->vendorId, 0x18F8);
        EXPECT_EQ(slot->openError, EACCES);
    }
    m_forward.target = transport.get();
    EXPECT_FALSE(m_device.Open());
    EXPECT_EQ(m_device.Snapshot()->deniedPath, refusing.NodePath());
    EXPECT_EQ(m_device.Snapshot()->deniedError, EACCES);
    // The device closes and the target is cleared here, because the local transport is gone before
    // TearDown runs.
    m_device.Close();
    m_forward.target = nullptr;
}

TEST(HidrawTransport, HidIdGivesVendorAndProduct)
{
    // The text is three hex fields divided by colons, of which the second and third are returned.
    // Upper and lower case both count, and so do different first fields. 000118F8 is 0x118F8,
    // above 0xFFFF, and is refused instead of being cut down to 0x18F8.
    struct Case {
        const char* text;
        bool ok;
        uint16_t vendor, product;
    } cases[] = {
        {"0003:000018F8:00000F99", true, 0x18F8, 0x0F99}, {"0005:0000046d:0000b019", true, 0x046D, 0xB019},
        {"0003:000118F8:00000F99", false, 0, 0},  // more than 16 bits
        {"0003:18F8", false, 0, 0}, {"", false, 0, 0}, {"0003:0000XYZ0:00000F99", false, 0, 0},
        {"0003::00000F99", false, 0, 0}, {"0003:000018F8:00000F99:1", false, 0, 0},
        {"0003:000018F8:000000000F99", false, 0, 0},  // longer than the kernel writes
    };
    for (const Case& c : cases) {
        uint16_t vendor = 0, product = 0;
        EXPECT_EQ(ParseHidId(c.text, vendor, product), c.ok) << c.text;
        // After a refusal the two outputs are not looked at, so the test promises nothing about
        // them.
        if (c.ok) {
            EXPECT_EQ(vendor, c.vendor) << c.text;
            EXPECT_EQ(product, c.product) << c.text;
        }
    }
}

TEST(HidrawTransport, MissingFolderEnumeratesNothing)
{
    auto transport = CreateHidrawTransport("/nonexistent/kvo-hidraw-test");
    EXPECT_TRUE(transport->Enumerate().empty());
    // Filled in by hand, since the enumeration has no entry to offer. Opening a path that does not
    // exist has to give null.
    HidInterfaceInfo info;
    info.path = "/nonexistent/kvo-hidraw-test/hidraw0";
    EXPECT_EQ(transport->Open(info, HidAccess::Read), nullptr);
}

}  // namespace
