/*
 * Walks a HID report descriptor once, item by item, and adds up the bits of each report per
 * top-level collection. Global items change a running state that later main items read, local
 * items describe only the next main item, and main items open or close collections or add bits to
 * a report. The sums become byte lengths only after the walk, because several items can add to one
 * report. A malformed item ends the parse through Fail, so a caller gets either the complete list
 * or an error text with no collections.
 */
#include "core/device/hid_descriptor.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Item types and tags of the short-item encoding.
constexpr int TYPE_MAIN = 0;
constexpr int TYPE_GLOBAL = 1;
constexpr int TYPE_LOCAL = 2;

constexpr int MAIN_INPUT = 8;
constexpr int MAIN_OUTPUT = 9;
constexpr int MAIN_COLLECTION = 10;
constexpr int MAIN_FEATURE = 11;
constexpr int MAIN_END_COLLECTION = 12;

constexpr int GLOBAL_USAGE_PAGE = 0;
constexpr int GLOBAL_REPORT_SIZE = 7;
constexpr int GLOBAL_REPORT_ID = 8;
constexpr int GLOBAL_REPORT_COUNT = 9;
constexpr int GLOBAL_PUSH = 10;
constexpr int GLOBAL_POP = 11;

constexpr int LOCAL_USAGE = 0;
constexpr int LOCAL_USAGE_MINIMUM = 1;

constexpr uint8_t LONG_ITEM_PREFIX = 0xFE;

// The kernel refuses fields wider than this and more usages than that; a
// descriptor beyond them is not one a real device sends.
constexpr uint32_t MAX_REPORT_SIZE_BITS = 256;
constexpr uint32_t MAX_REPORT_COUNT = 12288;
// Lengths travel as 16-bit values.
constexpr uint64_t MAX_REPORT_BYTES = 0xFFFE;

// The values index the longest array at the end of ParseReportDescriptor, so they must stay 0 to
// 2.
enum ReportKind {
    KIND_INPUT = 0,
    KIND_OUTPUT = 1,
    KIND_FEATURE = 2
};

// Stays in force from one main item to the next until a global item overwrites a field; Push and
// Pop save and restore it whole, report ID included.
struct GlobalState {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

struct LocalState {
    bool hasUsage = false;
    uint32_t usage = 0;  // the first Usage (or Usage Minimum) of the item
    int usageSize = 0;   // data size of that item: 4 carries its own page
    void Clear() { *this = LocalState{}; }
};

struct TopLevel {
    HidCollectionCaps caps;
    // Bits per (kind, report ID).
    std::map<std::pair<int, uint8_t>, uint64_t> bits;
};

HidDescriptorInfo Fail(std::string why)
{
    HidDescriptorInfo info;
    info.error = std::move(why);
    return info;
}

// The bytes 34 12 (hex) give 0x1234, and n = 0 gives 0. Each byte is widened before the shift, so
// n must not exceed 4.
uint32_t ReadLittleEndian(const uint8_t* p, size_t n)
{
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return value;
}

}  // namespace

HidDescriptorInfo ParseReportDescriptor(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0) {
        return Fail("empty report descriptor");
    }
    if (size > HID_DESCRIPTOR_MAX_BYTES) {
        return Fail("report descriptor longer than 4096 bytes");
    }

    GlobalState global;
    LocalState local;
    std::vector<GlobalState> pushed;
    std::vector<TopLevel> tops;
    int depth = 0;
    bool usesReportIds = false;

    size_t pos = 0;
    while (pos < size) {
        const uint8_t prefix = data[pos];
        if (prefix == LONG_ITEM_PREFIX) {
            // Long items carry no meaning for report layout; step over them.
            if (size - pos < 3) {
                return Fail("truncated long item at offset " + std::to_string(pos));
            }
            const size_t dataSize = data[pos + 1];
            // The check above leaves at least 3 bytes, so this subtraction cannot wrap around.
            if (size - pos - 3 < dataSize) {
                return Fail("truncated long item at offset " + std::to_string(pos));
            }
            pos += 3 + dataSize;
            continue;
        }

        static constexpr size_t kDataSizes[4] = {0, 1, 2, 4};
        // The low two bits are a size code, not a count: code 3 means 4 bytes. Prefix 0x75 splits
        // into size 1, type 1 (global) and tag 7 (report size), so the bytes 75 08 set a report
        // size of 8 bits.
        const size_t dataSize = kDataSizes[prefix & 0x03];
        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        if (size - pos - 1 < dataSize) {
            return Fail("truncated item at offset " + std::to_string(pos));
        }
        const uint32_t value = ReadLittleEndian(data + pos + 1, dataSize);
        // Kept because pos moves past the item before it is handled; the error texts then name the
        // item's first byte, and every continue below goes on at the next item.
        const size_t itemOffset = pos;
        pos += 1 + dataSize;

        if (type == TYPE_MAIN) {
            switch (tag) {
            case MAIN_COLLECTION: {
                if (depth >= HID_COLLECTION_MAX_DEPTH) {
                    return Fail("collections nested too deeply at offset " + std::to_string(itemOffset));
                }
                // Only an outermost collection makes a new entry; nested ones just raise the
                // depth, and their reports count towards the entry last added. A 4-byte usage such
                // as 0xFF000001 brings its own page 0xFF00 with usage 1, while a shorter one takes
                // the usage page in force at this Collection item.
                if (depth == 0) {
                    TopLevel top;
                    const uint32_t page
                        = (local.hasUsage && local.usageSize == 4) ? (local.usage >> 16) : global.usagePage;
                    top.caps.usagePage = static_cast<uint16_t>(page);
                    top.caps.usage = local.hasUsage ? static_cast<uint16_t>(local.usage & 0xFFFF) : 0;
                    tops.push_back(std::move(top));
                }
                ++depth;
                break;
            }
            case MAIN_END_COLLECTION:
                if (depth == 0) {
                    return Fail("End Collection without a collection at offset " + std::to_string(itemOffset));
                }
                --depth;
                break;
            case MAIN_INPUT:
            case MAIN_OUTPUT:
            case MAIN_FEATURE: {
                // Both limits are tested before the depth, so an oversized item outside the
                // collections still refuses the whole descriptor.
                if (global.reportSize > MAX_REPORT_SIZE_BITS) {
                    return Fail("report size too large at offset " + std::to_string(itemOffset));
                }
                if (global.reportCount > MAX_REPORT_COUNT) {
                    return Fail("report count too large at offset " + std::to_string(itemOffset));
                }
                // A main item outside every collection belongs to no
                // interface anyone can open; it is skipped.
                if (depth == 0) {
                    break;
                }
                const int kind = tag == MAIN_INPUT ? KIND_INPUT : tag == MAIN_OUTPUT ? KIND_OUTPUT : KIND_FEATURE;
                // Items of the same kind and report ID add to one sum: three 1-bit buttons, 5 bits
                // of padding and two 8-bit axes make 24 bits. A depth above 0 means that tops has
                // an entry, so back() is valid here.
                uint64_t& bits = tops.back().bits[{kind, global.reportId}];
                // The sum so far is at most 65534 * 8 = 524272 bits and one item adds at most 256
                // * 12288 = 3145728, so 64 bits cannot overflow before the check below.
                bits += static_cast<uint64_t>(global.reportSize) * global.reportCount;
                if ((bits + 7) / 8 > MAX_REPORT_BYTES) {
                    return Fail("report longer than 65534 bytes at offset " + std::to_string(itemOffset));
                }
                break;
            }
            default:
                break;  // reserved main tags carry nothing we use
            }
            // Runs for each main item that was not refused, skipped ones included; otherwise a
            // usage meant for one item would name a later collection.
            local.Clear();
            continue;
        }

        if (type == TYPE_GLOBAL) {
            switch (tag) {
            case GLOBAL_USAGE_PAGE:
                global.usagePage = value;
                break;
            case GLOBAL_REPORT_SIZE:
                global.reportSize = value;
                break;
            case GLOBAL_REPORT_COUNT:
                global.reportCount = value;
                break;
            case GLOBAL_REPORT_ID:
                // 0 is the map key for reports without an ID, so a numbered report must not use
                // it; above 255 the cast below would cut the value.
                if (value == 0 || value > 255) {
                    return Fail(
                        "invalid report ID " + std::to_string(value) + " at offset " + std::to_string(itemOffset));
                }
                global.reportId = static_cast<uint8_t>(value);
                usesReportIds = true;
                break;
            case GLOBAL_PUSH:
                if (pushed.size() >= static_cast<size_t>(HID_PUSH_MAX_DEPTH)) {
                    return Fail("too many Push items at offset " + std::to_string(itemOffset));
                }
                pushed.push_back(global);
                break;
            case GLOBAL_POP:
                if (pushed.empty()) {
                    return Fail("Pop without Push at offset " + std::to_string(itemOffset));
                }
                global = pushed.back();
                pushed.pop_back();
                break;
            default:
                break;  // logical and physical ranges, units: no effect on lengths
            }
            continue;
        }

        if (type == TYPE_LOCAL) {
            // The first usage wins until a main item clears it, so a list of usages before a
            // collection names it by its first entry.
            if ((tag == LOCAL_USAGE || tag == LOCAL_USAGE_MINIMUM) && !local.hasUsage) {
                local.hasUsage = true;
                local.usage = value;
                local.usageSize = static_cast<int>(dataSize);
            }
            continue;
        }
        // Reserved item type: skipped by its size like any other item.
    }

    if (depth != 0) {
        return Fail("collection not closed at the end of the descriptor");
    }
    if (tops.empty()) {
        return Fail("no top-level collection");
    }

    HidDescriptorInfo info;
    info.ok = true;
    info.usesReportIds = usesReportIds;
    for (TopLevel& top : tops) {
        uint64_t longest[3] = {0, 0, 0};
        for (const auto& [key, bits] : top.bits) {
            // A report size or count of 0 leaves an entry without bits; it gives neither a length
            // nor a report ID.
            if (bits == 0) {
                continue;
            }
            // Rounds up to whole bytes and adds the ID byte: 24 bits give 4, 25 bits give 5.
            longest[key.first] = std::max(longest[key.first], (bits + 7) / 8 + 1);
            // One ID can occur under several kinds, as input and feature for example, but is
            // listed once.
            if (std::find(top.caps.reportIds.begin(), top.caps.reportIds.end(), key.second)
                == top.caps.reportIds.end()) {
                top.caps.reportIds.push_back(key.second);
            }
        }
        // The map is ordered by kind before ID, so the IDs can arrive out of order.
        std::sort(top.caps.reportIds.begin(), top.caps.reportIds.end());
        // The largest possible length is 65534 + 1 = 65535, which just fits 16 bits.
        top.caps.inputReportByteLength = static_cast<uint16_t>(longest[KIND_INPUT]);
        top.caps.outputReportByteLength = static_cast<uint16_t>(longest[KIND_OUTPUT]);
        top.caps.featureReportByteLength = static_cast<uint16_t>(longest[KIND_FEATURE]);
        info.collections.push_back(std::move(top.caps));
    }
    return info;
}
