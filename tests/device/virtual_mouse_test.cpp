/*
 * Checks the virtual mouse that the other device tests rely on. Text commands play the user's hand
 * on the buttons and the cable, feature reports set the mouse's state, and input reports come out
 * through the emit callback or a read on an opened handle. The first tests drive the model
 * directly; the last two go through enumerated interfaces, where access, waking and unplugging
 * matter.
 */
#include "device_fixture.h"

#include <mutex>

TEST(VirtualMouseModelTest, CommandsAnswerOneLine)
{
    VirtualMouseModel model;
    std::vector<Bytes> emitted;
    model.SetEmit([&](const Bytes& r) { emitted.push_back(r); });
    const std::string fresh = "{\"functions\":[-1,-1,-1,-1,-1,-1],\"wheel\":-1,\"level\":-1,\"steps\":[-1,-1,-1,-1],"
                              "\"lighting\":[-1,-1,-1,-1],\"goodbye\":false,\"reports\":0,\"refused\":0}";
    // A value of -1 means that no report has set it yet.
    EXPECT_EQ(model.HandleCommand("state"), fresh);
    struct Case {
        const char* line;
        const char* answer;
    } cases[] = {
        {"press 4", "ok"},  // device function never set: the mouse acts itself, nothing is sent
        {"press 0", "error: press takes a button number 1 to 6"},
        {"release 7", "error: release takes a button number 1 to 6"},
        {"press", "error: press takes a button number 1 to 6"},
        {"press 2 3", "error: press takes a button number 1 to 6"},
        {"press x", "error: press takes a button number 1 to 6"},
        {"jump", "error: unknown command (press N, release N, move, unplug, plug, state)"},
        {"", "error: empty command"},
        {"plug", "error: already plugged"},
        {"unplug now", "error: unplug takes no argument"},
        {"unplug", "ok"},
        {"unplug", "error: already unplugged"},
        {"press 1", "error: the mouse is unplugged"},
        {"plug", "ok"},
    };
    // The rows share one model and depend on their order: "plug" fails at first because a new
    // mouse is plugged in, "press 1" fails because the row before left it unplugged, and the last
    // row plugs it in again.
    for (const Case& c : cases)
        EXPECT_EQ(model.HandleCommand(c.line), c.answer) << c.line;
    EXPECT_TRUE(emitted.empty());
}

TEST(VirtualMouseModelTest, HostButtonsReportUnderTheirDeviceNumber)
{
    VirtualMouseModel model;
    std::vector<Bytes> emitted;
    model.SetEmit([&](const Bytes& r) { emitted.push_back(r); });
    const Bytes setButton5 = {0x07, 0x10, 0x05, 0x1F, 0, 0, 0, 0};  // device button 5 = window button 4
    ASSERT_TRUE(model.ReceiveFeature(setButton5.data(), setButton5.size()));
    // Commands count buttons as the window does, reports as the device does: window button 4 is
    // device button 5, so the press sends 0xF5, which is 0xF0 plus 5. The release sends 0x00 in
    // that place.
    EXPECT_EQ(model.HandleCommand("press 4"), "ok");
    EXPECT_EQ(model.HandleCommand("release 4"), "ok");
    EXPECT_EQ(model.HandleCommand("press 5"), "ok");  // device button 4: not a host button
    EXPECT_EQ(emitted, (std::vector<Bytes>{{0x06, 0xF5, 0, 0, 0, 0, 0, 0}, {0x06, 0x00, 0, 0, 0, 0, 0, 0}}));
}

TEST(VirtualMouseModelTest, KeepsWhatTheReportsSetAndRefusesMalformedOnes)
{
    VirtualMouseModel model;
    auto send = [&](Bytes r) { return model.ReceiveFeature(r.data(), r.size()); };
    EXPECT_TRUE(send({0x07, 0x11, 0x01, 0, 0, 0, 0, 0}));
    // 0x83 is step 0 with lighting 3, stored for level 3; 0xC2 on the next line is step 4 with
    // lighting 2, stored for level 1.
    EXPECT_TRUE(send({0x07, 0x09, 0x03, 0x83, 0, 0, 0, 0}));
    EXPECT_TRUE(send({0x07, 0x09, 0x01, 0xC2, 0, 0, 0, 0}));
    EXPECT_TRUE(send({0x07, 0x09, 0x07, 0xC2, 0, 0, 0, 0}));  // level 7: remembered, nothing indexed
    EXPECT_TRUE(send({0x07, 0x10, 0x09, 0x01, 0, 0, 0, 0}));  // no such button
    EXPECT_TRUE(send({0x07, 0x20, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(send({0x07, 0x11, 0x00, 0, 0, 0, 0}));        // one byte short
    EXPECT_FALSE(send({0x07, 0x11, 0x00, 0, 0, 0, 0, 0, 0}));  // one byte long
    EXPECT_FALSE(send({0x06, 0x11, 0x00, 0, 0, 0, 0, 0}));     // wrong report ID
    EXPECT_FALSE(send({}));
    // The unknown button and level 7 count among the six accepted reports, since their form is
    // right; the level is kept as 7 but no step or lighting entry changes. The four malformed ones
    // raise just the refused count.
    EXPECT_EQ(model.StateJson(),
        "{\"functions\":[-1,-1,-1,-1,-1,-1],\"wheel\":1,\"level\":7,\"steps\":[-1,4,-1,0],"
        "\"lighting\":[-1,2,-1,3],\"goodbye\":true,\"reports\":6,\"refused\":4}");
    const auto log = model.Log();
    // The log keeps refused reports too, in order of arrival: six accepted at 0 to 5, then four
    // refused from 6 on.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_FALSE(log[6].accepted);
    EXPECT_EQ(model.AcceptedReports().size(), 6u);
}

TEST_F(DeviceTest, FeatureReportsOnTheInputCollectionAreRefused)
{
    const auto interfaces = m_mouse->Enumerate();
    ASSERT_EQ(interfaces.size(), 3u);
    auto input = m_mouse->Open(*interfaces[1], HidAccess::Read);
    ASSERT_TRUE(input);
    // The same bytes are accepted as a wheel report in the test above, so the refusal here comes
    // from the collection they are sent to and not from their form.
    const Bytes report = Report(CMD_WHEEL, 1, 0);
    EXPECT_FALSE(input->SendFeatureReport(report.data(), report.size()));
    EXPECT_EQ(Model().RefusedCount(), 1);
    EXPECT_EQ(Model().Wheel(), -1);
}

TEST_F(DeviceTest, ReadsEndWithWakeAndWithUnplug)
{
    const auto interfaces = m_mouse->Enumerate();
    auto input = m_mouse->Open(*interfaces[1], HidAccess::Read);
    ASSERT_TRUE(input);
    uint8_t buffer[8];
    input->Wake();  // a wake before the read ends the next read
    // No input report is waiting, so the read can return only because the earlier wake was
    // remembered.
    EXPECT_EQ(input->ReadInputReport(buffer, sizeof buffer).status, HidReadStatus::Woken);
    ASSERT_TRUE(Model().HandleCommand("unplug") == "ok");
    EXPECT_EQ(input->ReadInputReport(buffer, sizeof buffer).status, HidReadStatus::Gone);
    // The unplugged interface leaves an empty entry in the list instead of shortening it, so the
    // indexes keep their meaning.
    EXPECT_TRUE(m_mouse->Enumerate()[1] == std::nullopt);
    EXPECT_EQ(m_mouse->Open(*interfaces[1], HidAccess::Read), nullptr);
    ASSERT_TRUE(Model().HandleCommand("plug") == "ok");
    EXPECT_EQ(input->ReadInputReport(buffer, sizeof buffer).status, HidReadStatus::Gone);  // old handles stay dead
    // After plugging in again the interface found at the start still opens, but it takes a new
    // handle to read from the mouse.
    EXPECT_NE(m_mouse->Open(*interfaces[1], HidAccess::Read), nullptr);
}
