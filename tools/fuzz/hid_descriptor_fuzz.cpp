// Feeds arbitrary bytes to the report-descriptor parser: it must never crash,
// read out of bounds or hang, and what it accepts must be self-consistent.
#include "core/device/hid_descriptor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const HidDescriptorInfo info = ParseReportDescriptor(data, size);
    if (info.ok == info.error.empty() && (!info.ok || !info.collections.empty())) {
        return 0;
    }
    // An accepted descriptor always has a collection and no error text; a
    // refused one always says why.
    std::abort();
}
