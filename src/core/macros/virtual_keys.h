// The virtual-key codes the program names itself. Macros store keys by these
// codes, the recorder and the player turn X keys into them and back, and the
// fixed functions send them; all of them read the numbers from here.
#pragma once

#include <cstdint>

constexpr uint8_t VK_TAB = 0x09;
constexpr uint8_t VK_RETURN = 0x0D;
constexpr uint8_t VK_CONTROL = 0x11;
constexpr uint8_t VK_MENU = 0x12;  // Alt
constexpr uint8_t VK_PAUSE = 0x13;
constexpr uint8_t VK_ESCAPE = 0x1B;
constexpr uint8_t VK_SNAPSHOT = 0x2C;  // Print Screen
constexpr uint8_t VK_C = 0x43;
constexpr uint8_t VK_V = 0x56;
constexpr uint8_t VK_LWIN = 0x5B;
constexpr uint8_t VK_F4 = 0x73;
constexpr uint8_t VK_F10 = 0x79;
constexpr uint8_t VK_LMENU = 0xA4;
constexpr uint8_t VK_RMENU = 0xA5;
constexpr uint8_t VK_VOLUME_MUTE = 0xAD;
