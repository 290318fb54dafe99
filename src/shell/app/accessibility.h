// What assistive tools (AT-SPI on Linux) see of the painted windows: every
// painted entry of the main window's page is an accessible object with its
// role, its skin label as name, its states, a slider's value and a default
// action that clicks it the way a key does; the status line is a status bar
// whose changes are announced; the picker's rows and the warning's answers
// are menu items and buttons. Qt asks the factory installed here for the
// interface of each of these windows (the dialogs' are in dialog_accessibility.*).
#pragma once

#include <string>

class MainWindow;
class QWidget;
struct SkinLayout;

// Installs the factory of the painted windows' interfaces (again is harmless).
void InstallAccessibility();

// Names the advanced page's child controls after the skin's labels beside them.
void NameChildControls(
    const SkinLayout& skin, QWidget* repeatEdit, QWidget* nameEdit, QWidget* macroList, QWidget* eventList);

// After a repaint of the main window: a status line that says something new
// is announced, and the entry the keyboard moved to gets the focus event.
void AnnounceWindowChanges(MainWindow& window);

// The status line as a screen reader says it: the notice, or the driver
// state with the run prompt's button (not its blink).
std::string AccessibleStatusText(MainWindow& window);
