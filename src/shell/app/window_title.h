// The main window's title, also the tray icon's tooltip. The end-to-end tests
// find the window by it, so they read it from here too.
#pragma once

inline constexpr const char* kWindowTitle = "岚枢6键宏编程游戏鼠";
