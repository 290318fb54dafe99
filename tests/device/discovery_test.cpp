#include "device_fixture.h"

using Slot = VirtualMouse::Slot;

namespace {
VirtualMouse::Options Layout(std::vector<Slot> layout) {
    VirtualMouse::Options options;
    options.layout = std::move(layout);
    return options;
}
}  // namespace

TEST_F(DeviceTest, DiscoveryOpensBothCollectionsAndStopsOnceBothWereSeen) {
    // Mouse collection, a foreign keyboard, feature, input, and one more
    // feature collection that a walk which does not stop would open again.
    UseMouse(Layout({Slot::MouseCollection, Slot::ForeignKeyboard, Slot::FeatureCollection,
                     Slot::InputCollection, Slot::FeatureCollection}));
    ASSERT_TRUE(OpenDevice());
    const auto state = GetDeviceState();
    EXPECT_TRUE(state->bDevicePresent);
    ASSERT_TRUE(state->hDevRead && state->hDevWrite);
    EXPECT_EQ(state->capsInput.usagePage, KVO_INPUT_USAGE_PAGE);
    EXPECT_EQ(state->capsFeature.usagePage, KVO_FEATURE_USAGE_PAGE);
    EXPECT_EQ(state->cbFeatureReport, 8u);
    EXPECT_EQ(state->strDevicePath, m_mouse->PathOf(Slot::InputCollection));
    EXPECT_EQ(m_mouse->OpenCount(), 2);  // the keyboard is never opened, the walk stopped
    EXPECT_EQ(m_mouse->OpenHandleCount(), 2);
}

TEST_F(DeviceTest, DiscoverySkipsGapsUpToTheHundredthIndex) {
    struct Case {
        int gapsBefore;
        bool present;
    } cases[] = {{0, true}, {3, true}, {98, true}, {99, false}};
    for (const Case& c : cases) {
        std::vector<Slot> layout(static_cast<size_t>(c.gapsBefore), Slot::Gap);
        layout.push_back(Slot::InputCollection);  // index gapsBefore
        layout.push_back(Slot::FeatureCollection);  // index gapsBefore + 1
        UseMouse(Layout(layout));
        EXPECT_EQ(OpenDevice(), c.present) << c.gapsBefore << " gaps";
        EXPECT_EQ(IsDevicePresent(), c.present);
    }
}

TEST_F(DeviceTest, AMouseWithOneReachableCollectionIsNotPresentAndKeepsNoHandle) {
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
        EXPECT_FALSE(OpenDevice());
        const auto state = GetDeviceState();
        EXPECT_FALSE(state->hDevRead);
        EXPECT_FALSE(state->hDevWrite);
        EXPECT_EQ(m_mouse->OpenHandleCount(), 0);
        EXPECT_FALSE(SendFeatureReport(CMD_WHEEL, 1, 0));
    }
}

TEST_F(DeviceTest, VendorCollectionsOnOneNodeShareTheirPath) {
    VirtualMouse::Options options;
    options.sharedVendorPath = true;
    UseMouse(options);
    ASSERT_TRUE(OpenDevice());
    EXPECT_EQ(GetDeviceState()->strDevicePath, "/dev/VirtualMouse/Vendor");
    EXPECT_TRUE(IsOurDeviceInterface("/DEV/virtualmouse/VENDOR"));
}

TEST_F(DeviceTest, RemovalOfAnotherDeviceChangesNothingAndPathsIgnoreCase) {
    int removals = 0;
    SetDeviceRemovedHandler([&] { ++removals; });
    ASSERT_TRUE(OpenDevice());
    const std::string ours = GetDeviceState()->strDevicePath;

    OnDeviceChange("/dev/OtherVendorKeyboard", false);
    OnDeviceChange(m_mouse->PathOf(Slot::MouseCollection), false);  // our mouse, not the remembered path
    EXPECT_TRUE(IsDevicePresent());
    EXPECT_EQ(removals, 0);

    std::string shouted = ours;
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(shouted, ours);
    EXPECT_TRUE(IsOurDeviceInterface(shouted));
    EXPECT_FALSE(IsOurDeviceInterface(ours + "x"));
    OnDeviceChange(shouted, false);
    EXPECT_FALSE(IsDevicePresent());
    EXPECT_FALSE(GetDeviceState()->hDevWrite);
    EXPECT_EQ(removals, 1);
}

TEST_F(DeviceTest, ArrivalWhilePresentDoesNothingAndArrivalWhileAbsentReopens) {
    m_mouse->SetChangeCallback([](const std::string& path, bool arrived) { OnDeviceChange(path, arrived); });
    ASSERT_TRUE(OpenDevice());
    const auto first = GetDeviceState();
    OnDeviceChange(first->strDevicePath, true);
    EXPECT_EQ(GetDeviceState(), first);
    EXPECT_EQ(m_mouse->OpenCount(), 2);

    EXPECT_EQ(Model().HandleCommand("unplug"), "ok");
    EXPECT_FALSE(IsDevicePresent());
    EXPECT_EQ(Model().HandleCommand("plug"), "ok");
    EXPECT_TRUE(IsDevicePresent());
    EXPECT_EQ(m_mouse->OpenCount(), 4);
    EXPECT_TRUE(SendFeatureReport(CMD_WHEEL, 1, 0));
}

TEST_F(DeviceTest, AnUnpluggedMouseComesBackOnAnyNode) {
    int removals = 0;
    int arrivals = 0;
    SetDeviceRemovedHandler([&] { ++removals; });
    SetDeviceArrivedHandler([&] { ++arrivals; });
    ASSERT_TRUE(OpenDevice());
    const std::string ours = GetDeviceState()->strDevicePath;

    // Before an unplug another node's arrival is no business of ours.
    OnDeviceChange("/dev/OtherVendorKeyboard", true);
    EXPECT_EQ(m_mouse->OpenCount(), 2);

    ASSERT_EQ(Model().HandleCommand("unplug"), "ok");
    OnDeviceChange(ours, false);
    EXPECT_TRUE(IsDeviceUnplugged());
    EXPECT_FALSE(IsDevicePresent());
    OnDeviceChange(ours, false);  // the same mouse's other nodes going too
    EXPECT_EQ(removals, 1);

    // Another device arriving meanwhile: a discovery that finds nothing keeps the mark.
    OnDeviceChange("/dev/OtherVendorKeyboard", true);
    EXPECT_TRUE(IsDeviceUnplugged());
    EXPECT_EQ(arrivals, 0);

    // The mouse comes back under other node names.
    VirtualMouse::Options elsewhere;
    elsewhere.pathPrefix = "/dev/Replugged/";
    VirtualMouse replugged(elsewhere);
    Ports ports = GetPorts();
    ports.hid = &replugged;
    SetTestPorts(ports);
    OnDeviceChange(replugged.PathOf(Slot::FeatureCollection), true);
    EXPECT_TRUE(IsDevicePresent());
    EXPECT_FALSE(IsDeviceUnplugged());
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(GetDeviceState()->strDevicePath.rfind("/dev/Replugged/", 0), 0u);  // its removal is recognised
    EXPECT_TRUE(SendFeatureReport(CMD_WHEEL, 1, 0));
    EXPECT_EQ(replugged.Model().AcceptedReports(), std::vector<Bytes>{Report(CMD_WHEEL, 1, 0)});

    // Its other nodes arriving later change nothing.
    OnDeviceChange(replugged.PathOf(Slot::InputCollection), true);
    EXPECT_EQ(arrivals, 1);
    ResetDeviceState();  // drop the handles before the mouse goes
    ports.hid = m_mouse.get();
    SetTestPorts(ports);
}

TEST_F(DeviceTest, RediscoveryReleasesTheHandlesItReplaces) {
    ASSERT_TRUE(OpenDevice());
    const std::weak_ptr<HidHandle> oldWrite = GetDeviceState()->hDevWrite;
    ASSERT_TRUE(OpenDevice());
    EXPECT_TRUE(oldWrite.expired());
    EXPECT_EQ(m_mouse->OpenCount(), 4);
    EXPECT_EQ(m_mouse->OpenHandleCount(), 2);
}

TEST_F(DeviceTest, FeatureReportsTakeTheLengthOfTheirOwnCollection) {
    VirtualMouse::Options options;
    options.lengths.featureLength = 16;
    options.lengths.inputLength = 32;
    UseMouse(options);
    ASSERT_TRUE(OpenDevice());
    EXPECT_EQ(GetDeviceState()->cbFeatureReport, 16u);
    EXPECT_EQ(GetDeviceState()->capsInput.inputReportByteLength, 32u);
    EXPECT_TRUE(SendFeatureReport(CMD_HOST_EXIT, 0, 0));
    EXPECT_EQ(Model().AcceptedReports(), std::vector<Bytes>{Report(CMD_HOST_EXIT, 0, 0, 16)});
    EXPECT_EQ(Model().RefusedCount(), 0);
}

TEST_F(DeviceTest, WithoutAnyTransportNothingIsPresent) {
    SetTestPorts(Ports{});
    EXPECT_FALSE(OpenDevice());
    EXPECT_FALSE(SendFeatureReport(CMD_WHEEL, 0, 0));
}
