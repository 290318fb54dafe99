// The one QApplication of a Qt test program, made on first use (offscreen when
// run through CTest). Every test file of the program calls it, in any order.
#pragma once

#include <QApplication>

#include <errno.h>

inline QApplication* EnsureQtApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    // Lives until the process ends: widgets of every test need it.
    return new QApplication(argc, argv);
}
