#include "device_fixture.h"

#include "core/device/reports.h"

TEST(ReportsTest, FeatureReportLayout)
{
    EXPECT_EQ(MakeFeatureReport(CMD_BUTTON, 2, 31, 8), (Bytes{0x07, 0x10, 0x02, 0x1F, 0, 0, 0, 0}));
    EXPECT_EQ(MakeFeatureReport(CMD_HOST_EXIT, 0, 0, 5), (Bytes{0x07, 0x20, 0, 0, 0}));
    // The length asked for wins over the content: 2 keeps just the report ID and the command, and
    // 0 gives an empty report.
    EXPECT_EQ(MakeFeatureReport(CMD_WHEEL, 1, 0, 2), (Bytes{0x07, 0x11}));
    EXPECT_TRUE(MakeFeatureReport(CMD_WHEEL, 1, 0, 0).empty());
}

TEST(ReportsTest, DpiLedByte)
{
    struct Case {
        // The high digit is step plus 8 and the low digit the lighting, so 4 and 2 give 0xC2. Sums
        // past 15 lose their upper part: step 8 makes 16, which leaves 0x01.
        uint8_t step, lighting, expected;
    } cases[] = {{1, 0, 0x90}, {0, 3, 0x83}, {4, 2, 0xC2}, {8, 1, 0x01}, {255, 0, 0x70}};
    for (const Case& c : cases)
        EXPECT_EQ(DpiLedByte(c.step, c.lighting), c.expected) << int(c.step);
    EXPECT_EQ(kDeviceButtonCodes, (std::array<uint8_t, 6>{1, 2, 3, 5, 4, 6}));
}

// The reports of an applied copy, without a mouse: a button report only for
// a button the copy maps, in window order under the device's numbers; then
// the wheel; then the level told and its byte.
TEST(ReportsTest, TheReportsOfAnAppliedCopy)
{
    using F = FeatureCommand;
    struct Case {
        const char* what;
        std::array<std::optional<uint8_t>, BUTTON_COUNT> functions;
        uint8_t wheel, level, led;
        std::vector<F> expected;
    } cases[] = {
        {"every button mapped", {1, 2, 3, 5, 4, 31}, 1, 2, 0xC2,
            {{CMD_BUTTON, 1, 1}, {CMD_BUTTON, 2, 2}, {CMD_BUTTON, 3, 3}, {CMD_BUTTON, 5, 5}, {CMD_BUTTON, 4, 4},
                {CMD_BUTTON, 6, 31}, {CMD_WHEEL, 1, 0}, {CMD_DPI_LED, 2, 0xC2}}},
        {"buttons 4 and 5 crossed, unmapped ones skipped",
            {std::nullopt, std::nullopt, std::nullopt, 7, std::nullopt, std::nullopt}, 0, 0, 0x90,
            {{CMD_BUTTON, 5, 7}, {CMD_WHEEL, 0, 0}, {CMD_DPI_LED, 0, 0x90}}},
        {"nothing mapped", {}, 0, 3, 0x83, {{CMD_WHEEL, 0, 0}, {CMD_DPI_LED, 3, 0x83}}},
    };
    for (const Case& c : cases) {
        AppliedProfile copy;
        copy.deviceFunctions = c.functions;
        copy.wheel = c.wheel;
        copy.sentLevel = c.level;
        copy.sentDpiLed = c.led;
        EXPECT_EQ(ProfileReports(copy), c.expected) << c.what;
    }
}

TEST_F(DeviceTest, ApplySendsTheExampleSequenceByteForByte)
{
    ASSERT_TRUE(m_device.Open());
    SetButtons({1, 2, 3, 5, 4, 6});
    profile.wheel = 1;
    profile.dpiLevel = 2;
    profile.dpiSteps[2] = 4;
    profile.lighting = 2;
    ApplyProfile(parts);
    const std::vector<Bytes> expected = {
        Report(0x10, 1, 1),
        Report(0x10, 2, 2),
        Report(0x10, 3, 3),
        Report(0x10, 5, 5),
        Report(0x10, 4, 4),
        Report(0x10, 6, 0x1F),
        Report(0x11, 1, 0),
        Report(0x09, 2, 0xC2),
    };
    EXPECT_EQ(Model().AcceptedReports(), expected);
    EXPECT_EQ(Model().RefusedCount(), 0);
    EXPECT_EQ(Model().StateJson(),
        "{\"functions\":[1,2,3,4,5,31],\"wheel\":1,\"level\":2,\"steps\":[-1,-1,4,-1],"
        "\"lighting\":[-1,-1,2,-1],\"goodbye\":false,\"reports\":8,\"refused\":0}");
}
