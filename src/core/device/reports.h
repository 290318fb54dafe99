// The feature reports the program sends to the mouse: layout, command codes
// and the one call that sends them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MouseConnection;

constexpr uint8_t FEATURE_REPORT_ID = 0x07;
constexpr uint8_t INPUT_REPORT_ID = 0x06;

constexpr uint8_t CMD_BUTTON = 0x10;     // device button, device function
constexpr uint8_t CMD_WHEEL = 0x11;      // wheel mode, 0
constexpr uint8_t CMD_DPI_LED = 0x09;    // level, DpiLedByte(step, lighting)
constexpr uint8_t CMD_HOST_EXIT = 0x20;  // 0, 0

// Device button number of window buttons 1 to 6 (index 0 is button 1).
// Buttons 4 and 5 are crossed; input reports use the same numbers.
inline constexpr std::array<uint8_t, 6> kDeviceButtonCodes = {1, 2, 3, 5, 4, 6};

// length bytes: 0x07, command, first, second, then zeros. A length below 4
// keeps only the bytes that fit.
std::vector<uint8_t> MakeFeatureReport(uint8_t command, uint8_t first, uint8_t second, size_t length);
// "07 03 01 1F" for the log.
std::string HexBytes(const uint8_t* data, size_t length);

// High nibble 8 + step, low nibble the lighting mode, in 8-bit arithmetic.
constexpr uint8_t DpiLedByte(uint8_t step, uint8_t lighting)
{
    return static_cast<uint8_t>((step + 8) * 16 + lighting);
}

// Builds the report in its own buffer with the feature length of the
// connection's current snapshot and sends it on its write handle, both taken from one
// snapshot, so a rediscovery can never pair a handle with another length.
// False when there is no write handle, the length is below 4 or the device
// refused the report; callers ignore the result like the mouse protocol does.
bool SendFeatureReport(MouseConnection& device, uint8_t command, uint8_t first, uint8_t second);
