// The program's start-up, as the wiring runs it: the driver session's part
// (its workers, the user's files, the mouse opened or awaited) and, in the
// foreground, the window's skin before it. The window only loads its skin;
// the session's start-up is not the window's.
#pragma once

#include <string>

class DriverSession;
class MainWindow;
class Ui;

// The udev rule to copy into /etc: the installed one beside the program's
// prefix, else the one of the source tree the program was built from.
std::string UdevRulePath();

// The session's start-up: the workers, the user's files, the mouse. Without
// the mouse, with waitForMouse its arrival is awaited (the first arrival gets
// the profile as this start-up would have sent it); else ui says so and the
// start-up fails (false). A mouse that refuses this user is named in the log.
bool StartSession(DriverSession& session, Ui& ui, bool waitForMouse);

// The start in the foreground: the window's skin, then the session's
// start-up. False when it ended in the window's ShutDown (a skin file or the
// mouse missing); the program then exits with code 1.
bool StartWithWindow(DriverSession& session, MainWindow& window, Ui& ui);
