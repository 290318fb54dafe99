// The report-descriptor parser: what it makes of real descriptors, and that
// broken ones give an error instead of a crash or a read past the end.
#include "core/device/hid_descriptor.h"
#include "hidraw-emu/emulated_descriptor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The boot keyboard of the HID class definition: no report IDs, 8-byte
// input, 1-byte LED output.
const Bytes kBootKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25,
    0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01, 0x05, 0x08,
    0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25,
    0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

// The boot mouse of the HID class definition: three buttons, X and Y, no
// report IDs, 3-byte input.
const Bytes kBootMouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29,
    0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0x05, 0x01,
    0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0, 0xC0};

// A common gaming-mouse layout: mouse with report ID 2 (16-bit axes),
// consumer control with report ID 3, and a vendor collection whose two
// feature reports differ in length (the longer one counts).
const Bytes kStandardMouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x02, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19,
    0x01, 0x29, 0x10, 0x15, 0x00, 0x25, 0x01, 0x95, 0x10, 0x75, 0x01, 0x81, 0x02, 0x05, 0x01, 0x16, 0x01, 0x80, 0x26,
    0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x09, 0x30, 0x09, 0x31, 0x81, 0x06, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95,
    0x01, 0x09, 0x38, 0x81, 0x06, 0xC0, 0xC0,
    // Consumer control
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x75, 0x10, 0x95, 0x02, 0x15, 0x01, 0x26, 0xFF, 0x02, 0x19, 0x01,
    0x2A, 0xFF, 0x02, 0x81, 0x00, 0xC0,
    // Vendor 0xFF00 usage 2, feature IDs 0x10 (6 data bytes) and 0x11 (19)
    0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x10, 0x75, 0x08, 0x95, 0x06, 0x09, 0x02, 0xB1, 0x00, 0x85, 0x11,
    0x95, 0x13, 0x09, 0x02, 0xB1, 0x00, 0xC0};

// Items the layout ignores or must step over: a long item, Push/Pop, a
// 4-byte Usage that carries its own page, unit and physical items.
const Bytes kUnusualItems = {0xFE, 0x02, 0x10, 0xAA, 0xBB,  // long item with 2 data bytes
    0x05, 0x01,                                             // Usage Page (Generic Desktop)
    0x0B, 0x01, 0x00, 0x00, 0xFF,                           // Usage 0xFF00:0001 (extended)
    0xA1, 0x01,                                             // Collection
    0x75, 0x08, 0x95, 0x04,                                 //   8 bits x 4
    0xA4,                                                   //   Push
    0x95, 0x20,                                             //   Report Count 32
    0x35, 0x00, 0x45, 0x10, 0x65, 0x11,                     //   physical range, unit
    0xB1, 0x02,                                             //   Feature: 32 bytes
    0xB4,                                                   //   Pop: back to 8 x 4
    0x81, 0x02,                                             //   Input: 4 bytes
    0xC0};

struct ParseCase {
    const char* name;
    Bytes bytes;
    bool usesReportIds;
    std::vector<HidCollectionCaps> expected;  // reportIds not compared here
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseValid : public testing::TestWithParam<ParseCase> { };

TEST_P(ParseValid, GivesTopLevelCollectionsWithWindowsLengths)
{
    const ParseCase& c = GetParam();
    const HidDescriptorInfo info = ParseReportDescriptor(c.bytes);
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.usesReportIds, c.usesReportIds);
    ASSERT_EQ(info.collections.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE("collection " + std::to_string(i));
        const HidCollectionCaps& got = info.collections[i];
        const HidCollectionCaps& want = c.expected[i];
        EXPECT_EQ(got.usagePage, want.usagePage);
        EXPECT_EQ(got.usage, want.usage);
        EXPECT_EQ(got.inputReportByteLength, want.inputReportByteLength);
        EXPECT_EQ(got.outputReportByteLength, want.outputReportByteLength);
        EXPECT_EQ(got.featureReportByteLength, want.featureReportByteLength);
    }
}

HidCollectionCaps Caps(uint16_t page, uint16_t usage, uint16_t in, uint16_t out, uint16_t feature)
{
    HidCollectionCaps caps;
    caps.usagePage = page;
    caps.usage = usage;
    caps.inputReportByteLength = in;
    caps.outputReportByteLength = out;
    caps.featureReportByteLength = feature;
    return caps;
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ParseValid,
    testing::Values(ParseCase{"EmulatedMouse", EmulatedMouseDescriptor(), true,
                        {Caps(0x01, 0x02, 5, 0, 0), Caps(0xFF00, 1, 8, 0, 0), Caps(0xFF01, 1, 0, 0, 8)}},
        ParseCase{"EmulatedMouseLongerReports", EmulatedMouseDescriptor(33, 65), true,
            {Caps(0x01, 0x02, 5, 0, 0), Caps(0xFF00, 1, 33, 0, 0), Caps(0xFF01, 1, 0, 0, 65)}},
        // Without report IDs Windows still counts a (zero) ID byte.
        ParseCase{"BootKeyboard", kBootKeyboard, false, {Caps(0x01, 0x06, 9, 2, 0)}},
        ParseCase{"BootMouse", kBootMouse, false, {Caps(0x01, 0x02, 4, 0, 0)}},
        ParseCase{"StandardMouse", kStandardMouse, true,
            {Caps(0x01, 0x02, 8, 0, 0), Caps(0x0C, 0x01, 5, 0, 0), Caps(0xFF00, 2, 0, 0, 20)}},
        ParseCase{"UnusualItems", kUnusualItems, false, {Caps(0xFF00, 1, 5, 0, 33)}}),
    [](const testing::TestParamInfo<ParseCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(ParseReportDescriptor, ListsTheReportIdsOfEachCollection)
{
    const HidDescriptorInfo info = ParseReportDescriptor(kStandardMouse);
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.collections[0].reportIds, (std::vector<uint8_t>{2}));
    EXPECT_EQ(info.collections[2].reportIds, (std::vector<uint8_t>{0x10, 0x11}));
}

struct BadCase {
    const char* name;
    Bytes bytes;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseInvalid : public testing::TestWithParam<BadCase> { };

TEST_P(ParseInvalid, GivesAnError)
{
    const HidDescriptorInfo info = ParseReportDescriptor(GetParam().bytes);
    EXPECT_FALSE(info.ok);
    EXPECT_FALSE(info.error.empty());
    EXPECT_TRUE(info.collections.empty());
}

Bytes Truncated(const Bytes& bytes, size_t keep)
{
    return Bytes(bytes.begin(), bytes.begin() + keep);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ParseInvalid,
    testing::Values(BadCase{"Empty", {}},
        // Cut between the prefix and the data byte of a Usage item.
        BadCase{"CutInsideAnItem", Truncated(EmulatedMouseDescriptor(), 58)},
        BadCase{"CutBeforeEndCollection", Truncated(EmulatedMouseDescriptor(), EmulatedMouseDescriptor().size() - 1)},
        BadCase{"CutInsideLongItem", {0xFE, 0x05, 0x10, 0x01, 0x02}}, BadCase{"LongItemHeaderOnly", {0xFE, 0x05}},
        BadCase{"FourByteItemCut", {0x05, 0x01, 0x0B, 0x01, 0x00}}, BadCase{"AllOnes", Bytes(64, 0xFF)},
        BadCase{"EndCollectionFirst", {0xC0, 0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0}},
        BadCase{"PopWithoutPush", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xB4, 0xC0}},
        BadCase{"ReportIdZero", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x00, 0xC0}},
        BadCase{"ReportIdAbove255", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x86, 0x00, 0x01, 0xC0}},
        BadCase{"NoCollection", {0x05, 0x01, 0x09, 0x02, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        BadCase{"HugeReportSize",
            {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x77, 0xFF, 0xFF, 0xFF, 0x7F, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        BadCase{"ReportBeyond64K",
            {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x76, 0x00, 0x01, 0x96, 0x00, 0x30, 0x81, 0x02, 0x81, 0x02, 0x81, 0x02,
                0xC0}},
        BadCase{"DeepNesting",
            [] {
                Bytes b = {0x05, 0x01, 0x09, 0x02};
                for (int i = 0; i < 40; ++i) {
                    b.insert(b.end(), {0xA1, 0x00});
                }
                b.insert(b.end(), 40, 0xC0);
                return b;
            }()},
        BadCase{"TooManyPushes", Bytes(40, 0xA4)},
        BadCase{"LongerThan4096",
            [] {
                Bytes b = kBootMouse;
                b.insert(b.end(), 4100, 0x00);  // short items with no data
                return b;
            }()}),
    [](const testing::TestParamInfo<BadCase>& testInfo) { return std::string(testInfo.param.name); });

// Every prefix of a real descriptor is either refused or parsed; running it
// under the sanitizers shows no read past the end of any of them.
TEST(ParseReportDescriptor, EveryPrefixOfARealDescriptorIsSafe)
{
    for (const Bytes& full : {EmulatedMouseDescriptor(), kBootKeyboard, kStandardMouse, kUnusualItems}) {
        for (size_t keep = 0; keep < full.size(); ++keep) {
            const Bytes cut(full.begin(), full.begin() + keep);
            const HidDescriptorInfo info = ParseReportDescriptor(cut.data(), cut.size());
            if (!info.ok) {
                EXPECT_FALSE(info.error.empty());
            }
        }
    }
}

}  // namespace
