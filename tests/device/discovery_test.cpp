/*
 * Runs a MouseConnection against virtual mice whose node layout, open failures, paths and report
 * lengths each case chooses, and checks what a discovery opens, keeps and releases. UseMouse()
 * puts such a mouse behind the transport, Open() walks its nodes, and Snapshot() shows the
 * resulting handles, paths and lengths. Later node changes reach DeviceNodeChanged() either from
 * the test itself or through the mouse's change callback, and its result tells whether the mouse
 * went, came back or arrived for the first time. The counts of opens and of handles still held
 * reveal repeated discoveries and leaks that the state alone would not show. The text shown for a
 * refused node is checked separately, without a mouse.
 */
#include "device_fixture.h"

#include <algorithm>
#include <cerrno>

using Slot = VirtualMouse::Slot;

namespace {
// The position in the list is the index the discovery walk meets; the other options keep their
// defaults.
VirtualMouse::Options Layout(std::vector<Slot> layout)
{
    VirtualMouse::Options options;
    options.layout = std::move(layout);
    return options;
}
}  // namespace

TEST_F(DeviceTest, DiscoveryOpensBothCollectionsAndStopsOnceBothWereSeen)
{
    // Mouse collection, a foreign keyboard, feature, input, and one more
    // feature collection that a walk which does not stop would open again.
    UseMouse(Layout({Slot::MouseCollection, Slot::ForeignKeyboard, Slot::FeatureCollection, Slot::InputCollection,
        Slot::FeatureCollection}));
    ASSERT_TRUE(m_device.Open());
    const auto state = m_device.Snapshot();
    EXPECT_TRUE(state->mousePresent);
    ASSERT_TRUE(state->readHandle && state->writeHandle);
    EXPECT_EQ(state->inputCollection.usagePage, KVO_INPUT_USAGE_PAGE);
    EXPECT_EQ(state->featureCollection.usagePage, KVO_FEATURE_USAGE_PAGE);
    EXPECT_EQ(state->featureReportLength, 8u);
    EXPECT_EQ(state->devicePath, m_mouse->PathOf(Slot::InputCollection));
    EXPECT_EQ(m_mouse->OpenCount(), 2);  // the keyboard is never opened, the walk stopped
    EXPECT_EQ(m_mouse->OpenHandleCount(), 2);
}

TEST_F(DeviceTest, DiscoverySkipsGapsUpToTheHundredthIndex)
{
    // The feature collection decides the outcome: after 98 gaps it has index 99, the hundredth and
    // last one reached, while after 99 gaps it has index 100 and is missed although the input
    // collection at 99 is still found.
    struct Case {
        int gapsBefore;
        bool present;
    } cases[] = {{0, true}, {3, true}, {98, true}, {99, false}};
    for (const Case& c : cases) {
        std::vector<Slot> layout(static_cast<size_t>(c.gapsBefore), Slot::Gap);
        layout.push_back(Slot::InputCollection);    // index gapsBefore
        layout.push_back(Slot::FeatureCollection);  // index gapsBefore + 1
        UseMouse(Layout(layout));
        // UseMouse() has closed the connection, so no handle from the previous case can make this
        // one look present.
        EXPECT_EQ(m_device.Open(), c.present) << c.gapsBefore << " gaps";
        EXPECT_EQ(m_device.IsPresent(), c.present);
    }
}

TEST_F(DeviceTest, AMouseWithOneReachableCollectionIsNotPresentAndKeepsNoHandle)
{
    // Both collections exist here but one cannot be opened, so a handle already opened for the
    // input side has to be given up again.
    VirtualMouse::Options featureFails = Layout({Slot::InputCollection, Slot::FeatureCollection});
    featureFails.failFeatureOpen = true;
    const VirtualMouse::Options cases[] = {
        Layout({Slot::MouseCollection, Slot::InputCollection}),
        Layout({Slot::FeatureCollection, Slot::MouseCollection}),
        featureFails,
        Layout({Slot::ForeignKeyboard}),
    };
    for (const auto& options : cases) {
        UseMouse(options);
        EXPECT_FALSE(m_device.Open());
        const auto state = m_device.Snapshot();
        EXPECT_FALSE(state->readHandle);
        EXPECT_FALSE(state->writeHandle);
        // Counted on the mouse's side, because a handle that leaked would be missing from the
        // snapshot as well.
        EXPECT_EQ(m_mouse->OpenHandleCount(), 0);
        EXPECT_FALSE(SendFeatureReport(m_device, CMD_WHEEL, 1, 0));
    }
}

TEST_F(DeviceTest, VendorCollectionsOnOneNodeShareTheirPath)
{
    VirtualMouse::Options options;
    // The input and feature collections then sit behind one node, so a single path has to identify
    // both.
    options.sharedVendorPath = true;
    UseMouse(options);
    ASSERT_TRUE(m_device.Open());
    EXPECT_EQ(m_device.Snapshot()->devicePath, "/dev/VirtualMouse/Vendor");
    EXPECT_TRUE(m_device.IsOurInterface("/DEV/virtualmouse/VENDOR"));
}

TEST_F(DeviceTest, RemovalOfAnotherDeviceChangesNothingAndPathsIgnoreCase)
{
    ASSERT_TRUE(m_device.Open());
    // Kept as a copy, since the removal further down changes the state it came from.
    const std::string ours = m_device.Snapshot()->devicePath;

    EXPECT_EQ(m_device.DeviceNodeChanged("/dev/OtherVendorKeyboard", false), DeviceChange::None);
    // Our mouse, not the remembered path.
    EXPECT_EQ(m_device.DeviceNodeChanged(m_mouse->PathOf(Slot::MouseCollection), false), DeviceChange::None);
    EXPECT_TRUE(m_device.IsPresent());

    std::string shouted = ours;
    // The cast to unsigned char is needed because toupper() is undefined for negative char values
    // other than EOF.
    for (char& c : shouted)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Guards the test itself: without a lower-case letter in the path, the checks below would not
    // show that case is ignored.
    ASSERT_NE(shouted, ours);
    EXPECT_TRUE(m_device.IsOurInterface(shouted));
    // The whole path has to match; a longer path that merely begins with ours belongs to another
    // node.
    EXPECT_FALSE(m_device.IsOurInterface(ours + "x"));
    EXPECT_EQ(m_device.DeviceNodeChanged(shouted, false), DeviceChange::Removed);
    EXPECT_FALSE(m_device.IsPresent());
    EXPECT_FALSE(m_device.Snapshot()->writeHandle);
}

TEST_F(DeviceTest, ArrivalWhilePresentDoesNothingAndArrivalWhileAbsentReopens)
{
    // Passes the virtual mouse's plug and unplug on to the connection, so the commands below need
    // no DeviceNodeChanged() calls of their own.
    m_mouse->SetChangeCallback(
        [this](const std::string& path, bool arrived) { m_device.DeviceNodeChanged(path, arrived); });
    ASSERT_TRUE(m_device.Open());
    const auto first = m_device.Snapshot();
    EXPECT_EQ(m_device.DeviceNodeChanged(first->devicePath, true), DeviceChange::None);
    EXPECT_EQ(m_device.Snapshot(), first);
    EXPECT_EQ(m_mouse->OpenCount(), 2);

    EXPECT_EQ(Model().HandleCommand("unplug"), "ok");
    EXPECT_FALSE(m_device.IsPresent());
    EXPECT_EQ(Model().HandleCommand("plug"), "ok");
    EXPECT_TRUE(m_device.IsPresent());
    // Two opens from the start and two from the replug; a further open would mean that another
    // node of the mouse had started a second discovery.
    EXPECT_EQ(m_mouse->OpenCount(), 4);
    EXPECT_TRUE(SendFeatureReport(m_device, CMD_WHEEL, 1, 0));
}

TEST_F(DeviceTest, AnUnpluggedMouseComesBackOnAnyNode)
{
    ASSERT_TRUE(m_device.Open());
    const std::string ours = m_device.Snapshot()->devicePath;

    // Before an unplug another node's arrival is no business of ours.
    EXPECT_EQ(m_device.DeviceNodeChanged("/dev/OtherVendorKeyboard", true), DeviceChange::None);
    EXPECT_EQ(m_mouse->OpenCount(), 2);

    // No change callback is set in this test, so the command changes only the mouse and the test
    // delivers each node change itself.
    ASSERT_EQ(Model().HandleCommand("unplug"), "ok");
    EXPECT_EQ(m_device.DeviceNodeChanged(ours, false), DeviceChange::Removed);
    EXPECT_TRUE(m_device.IsUnplugged());
    EXPECT_FALSE(m_device.IsPresent());
    // The same mouse's other nodes going too.
    EXPECT_EQ(m_device.DeviceNodeChanged(ours, false), DeviceChange::None);

    // Another device arriving meanwhile: a discovery that finds nothing keeps the mark.
    EXPECT_EQ(m_device.DeviceNodeChanged("/dev/OtherVendorKeyboard", true), DeviceChange::None);
    EXPECT_TRUE(m_device.IsUnplugged());

    // The mouse comes back under other node names.
    VirtualMouse::Options elsewhere;
    elsewhere.pathPrefix = "/dev/Replugged/";
    VirtualMouse replugged(elsewhere);
    // The connection keeps its transport; only the mouse behind it changes, as if the new nodes
    // had appeared on the same system.
    m_transport.target = &replugged;
    // A node other than the remembered one is enough here, because the unplugged mark makes any
    // arrival start a discovery.
    EXPECT_EQ(m_device.DeviceNodeChanged(replugged.PathOf(Slot::FeatureCollection), true), DeviceChange::Back);
    EXPECT_TRUE(m_device.IsPresent());
    EXPECT_FALSE(m_device.IsUnplugged());
    EXPECT_EQ(m_device.Snapshot()->devicePath.rfind("/dev/Replugged/", 0), 0u);  // its removal is recognised
    EXPECT_TRUE(SendFeatureReport(m_device, CMD_WHEEL, 1, 0));
    EXPECT_EQ(replugged.Model().AcceptedReports(), std::vector<Bytes>{Report(CMD_WHEEL, 1, 0)});

    // Its other nodes arriving later change nothing.
    EXPECT_EQ(m_device.DeviceNodeChanged(replugged.PathOf(Slot::InputCollection), true), DeviceChange::None);
    m_device.Close();  // drop the handles before the mouse goes
    // The replugged mouse is destroyed when this body ends, so the transport must not go on
    // pointing to it.
    m_transport.target = m_mouse.get();
}

TEST_F(DeviceTest, AMouseAwaitedSinceStartUpIsOpenedByAnyNodeThatBringsIt)
{
    std::vector<DeviceChange> changes;
    m_mouse->SetChangeCallback(
        [&](const std::string& path, bool arrived) { changes.push_back(m_device.DeviceNodeChanged(path, arrived)); });
    // Unplugged before the first Open(), so the connection has never seen this mouse. The results
    // its callback collected meanwhile are dropped by the clear that follows.
    ASSERT_EQ(Model().HandleCommand("unplug"), "ok");
    changes.clear();
    ASSERT_FALSE(m_device.Open());
    // Without the wait a node of a mouse never seen is no business of ours.
    EXPECT_EQ(m_device.DeviceNodeChanged("/dev/OtherVendorKeyboard", true), DeviceChange::None);
    EXPECT_EQ(m_mouse->OpenCount(), 0);

    // A failed Open() does not start the wait by itself; it takes this call, and the mark it sets
    // is separate from the unplugged one. That difference decides whether the mouse is later
    // reported as Arrived or as Back.
    m_device.AwaitArrival();
    EXPECT_TRUE(m_device.IsAwaited());
    EXPECT_FALSE(m_device.IsUnplugged());
    // Another device arriving runs a discovery that finds nothing; the wait goes on.
    EXPECT_EQ(m_device.DeviceNodeChanged("/dev/OtherVendorKeyboard", true), DeviceChange::None);
    EXPECT_TRUE(m_device.IsAwaited());
    EXPECT_EQ(m_device.DeviceNodeChanged("/dev/OtherVendorKeyboard", false), DeviceChange::None);

    ASSERT_EQ(Model().HandleCommand("plug"), "ok");
    ASSERT_FALSE(changes.empty());
    // The first node that brings the mouse must already report it; the results of nodes that
    // follow are not fixed here.
    EXPECT_EQ(changes.front(), DeviceChange::Arrived);
    EXPECT_TRUE(m_device.IsPresent());
    EXPECT_FALSE(m_device.IsAwaited());
    EXPECT_TRUE(SendFeatureReport(m_device, CMD_WHEEL, 1, 0));

    // Once found, it comes and goes as any mouse does.
    changes.clear();
    ASSERT_EQ(Model().HandleCommand("unplug"), "ok");
    ASSERT_EQ(Model().HandleCommand("plug"), "ok");
    // Searched for rather than compared as a list, since one unplug or plug can report several
    // nodes and those that change nothing give None.
    EXPECT_NE(std::find(changes.begin(), changes.end(), DeviceChange::Removed), changes.end());
    EXPECT_NE(std::find(changes.begin(), changes.end(), DeviceChange::Back), changes.end());
    // The callback refers to the local list of changes, while the mouse lives until TearDown(), so
    // it has to be removed before the list goes.
    m_mouse->SetChangeCallback(nullptr);
}

TEST_F(DeviceTest, AMouseWhoseNodeRefusesTheUserIsNamedWithTheRefusal)
{
    // EACCES and EPERM count as a refusal of the user; a failed open with error 0 leaves the mouse
    // absent but names no node.
    struct Case {
        const char* what;
        bool failInput, failFeature;
        int error;
        bool refused;
    } cases[] = {
        {"feature node refused", false, true, EACCES, true},
        {"input node refused", true, false, EPERM, true},
        {"an open that failed for another reason", false, true, 0, false},
    };
    for (const Case& c : cases) {
        VirtualMouse::Options options;
        options.failInputOpen = c.failInput;
        options.failFeatureOpen = c.failFeature;
        options.failedOpenError = c.error;
        UseMouse(options);
        EXPECT_FALSE(m_device.Open()) << c.what;
        const auto state = m_device.Snapshot();
        EXPECT_EQ(!state->deniedPath.empty(), c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(
                state->deniedPath, m_mouse->PathOf(c.failInput ? Slot::InputCollection : Slot::FeatureCollection));
            EXPECT_EQ(state->deniedError, c.error) << c.what;
        }
    }
    // Once the mouse opens, the refusal is forgotten.
    UseMouse(VirtualMouse::Options{});
    ASSERT_TRUE(m_device.Open());
    EXPECT_TRUE(m_device.Snapshot()->deniedPath.empty());
}

TEST(MouseRefusedMessage, NamesTheNodeTheReasonAndTheCommandsOfTheRule)
{
    // The rule's path is quoted for the shell only where it needs it: a plain path stays bare and
    // one with a space gets single quotes. An apostrophe closes the quotes, is written as an
    // escaped quote and opens them again, so it's becomes 'it'\''s'.
    struct Case {
        const char* rule;
        const char* install;
    } cases[] = {
        {"/usr/lib/udev/rules.d/60-kvo-tarvo.rules",
            "sudo install -m644 /usr/lib/udev/rules.d/60-kvo-tarvo.rules /etc/udev/rules.d/"},
        {"/home/u/my kvo/60-kvo-tarvo.rules",
            "sudo install -m644 '/home/u/my kvo/60-kvo-tarvo.rules' /etc/udev/rules.d/"},
        {"/opt/it's/60-kvo-tarvo.rules", "sudo install -m644 '/opt/it'\\''s/60-kvo-tarvo.rules' /etc/udev/rules.d/"},
    };
    for (const Case& c : cases) {
        const std::string text = MouseRefusedMessage(nullptr, "/dev/hidraw3", "Permission denied", c.rule);
        EXPECT_NE(text.find("/dev/hidraw3：Permission denied"), std::string::npos) << text;
        // The line breaks on both sides make sure the command stands alone on its line and can be
        // copied whole.
        EXPECT_NE(text.find(std::string("\n") + c.install + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nsudo udevadm control --reload && sudo udevadm trigger"), std::string::npos) << text;
        // The mouse is plugged in and only access to it is refused, so the text must not ask the
        // user to plug it in.
        EXPECT_EQ(text.find("请插入"), std::string::npos) << text;
    }
}

TEST_F(DeviceTest, RediscoveryReleasesTheHandlesItReplaces)
{
    ASSERT_TRUE(m_device.Open());
    // A weak pointer does not keep the handle alive, and the snapshot it is taken from ends with
    // this statement; a snapshot held here would delay the release and fail the check.
    const std::weak_ptr<HidHandle> oldWrite = m_device.Snapshot()->writeHandle;
    ASSERT_TRUE(m_device.Open());
    EXPECT_TRUE(oldWrite.expired());
    EXPECT_EQ(m_mouse->OpenCount(), 4);
    EXPECT_EQ(m_mouse->OpenHandleCount(), 2);
}

TEST_F(DeviceTest, FeatureReportsTakeTheLengthOfTheirOwnCollection)
{
    VirtualMouse::Options options;
    // The two lengths differ from each other and from the usual 8, so taking the wrong
    // collection's length or a fixed one would show. The report sent below then has 16 bytes: the
    // four that carry values and twelve zeros.
    options.lengths.featureLength = 16;
    options.lengths.inputLength = 32;
    UseMouse(options);
    ASSERT_TRUE(m_device.Open());
    EXPECT_EQ(m_device.Snapshot()->featureReportLength, 16u);
    EXPECT_EQ(m_device.Snapshot()->inputCollection.inputReportByteLength, 32u);
    EXPECT_TRUE(SendFeatureReport(m_device, CMD_HOST_EXIT, 0, 0));
    EXPECT_EQ(Model().AcceptedReports(), std::vector<Bytes>{Report(CMD_HOST_EXIT, 0, 0, 16)});
    EXPECT_EQ(Model().RefusedCount(), 0);
}

TEST_F(DeviceTest, WithoutAnyTransportNothingIsPresent)
{
    // A connection of its own, because the fixture's always has a transport; opening and sending
    // must both fail cleanly when there is none.
    MouseConnection alone(nullptr);
    EXPECT_FALSE(alone.Open());
    EXPECT_FALSE(SendFeatureReport(alone, CMD_WHEEL, 0, 0));
}
