// The one QApplication of the control tests, made on first use (offscreen
// when run through CTest).
#pragma once

#include <QApplication>

inline void EnsureQtApp()
{
    static int argc = 1;
    static char name[] = "test_controls";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: widgets of every test need it.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}
