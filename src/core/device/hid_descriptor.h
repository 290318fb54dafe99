// HID report descriptor parser: turns the raw descriptor a hidraw node hands
// out into the list of top-level collections with their report byte lengths,
// so that the Linux transport can describe a node the way Windows describes
// its HID interfaces. Pure byte arithmetic; it reads nothing past the end of
// the given buffer, whatever the buffer holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One top-level collection. The lengths follow the Windows convention: the
// largest report of the kind in the collection, in bytes, plus one byte for
// the report ID (which is 0 on a device without report IDs); 0 when the
// collection has no report of that kind.
struct HidCollectionCaps {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
    // Report IDs used by the collection's main items (0 when unnumbered).
    std::vector<uint8_t> reportIds;
};

struct HidDescriptorInfo {
    bool ok = false;
    // Why the descriptor was refused (empty when ok).
    std::string error;
    // True when any Report ID item appears: reports then start with their ID.
    bool usesReportIds = false;
    std::vector<HidCollectionCaps> collections;
};

// Limits that keep a hostile descriptor from costing much.
constexpr size_t HID_DESCRIPTOR_MAX_BYTES = 4096;
constexpr int HID_COLLECTION_MAX_DEPTH = 32;
constexpr int HID_PUSH_MAX_DEPTH = 16;

HidDescriptorInfo ParseReportDescriptor(const uint8_t* data, size_t size);

inline HidDescriptorInfo ParseReportDescriptor(const std::vector<uint8_t>& bytes)
{
    return ParseReportDescriptor(bytes.data(), bytes.size());
}
