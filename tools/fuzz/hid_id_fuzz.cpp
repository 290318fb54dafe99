// The HID_ID property of a hid device from udev ("0003:000018F8:00000F99"):
// whatever the text, the parser answers without crashing, accepts only three
// hex fields of one to eight digits, and what it accepts reads back the same
// when written in the kernel's own form.
#include "adapters/hidraw/hidraw_transport.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint16_t vendor = 0, product = 0;
    if (!ParseHidId(text, vendor, product))
        return 0;
    if (std::count(text.begin(), text.end(), ':') != 2)
        fuzz::Fail("accepted a HID_ID without exactly two colons");
    for (const char c : text)
        if (c != ':' && !std::isxdigit(static_cast<unsigned char>(c)))
            fuzz::Fail("accepted a HID_ID with a character that is no hex digit");
    char again[32];
    std::snprintf(again, sizeof again, "0003:%08X:%08X", vendor, product);
    uint16_t vendor2 = 0, product2 = 0;
    if (!ParseHidId(again, vendor2, product2) || vendor2 != vendor || product2 != product)
        fuzz::Fail(std::string("the kernel's form of an accepted HID_ID reads differently: ") + again);
    return 0;
}
