// The main window's title, also the tray icon's tooltip. The end-to-end tests
// find the window by it, so they read it from here too.
// It is the source text; the window shows its translation (in the
// main window's context).
#pragma once

#include <QtGlobal>

inline constexpr const char* kWindowTitle = QT_TRANSLATE_NOOP("MainWindow", "岚枢6键宏编程游戏鼠");
