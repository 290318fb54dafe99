// The buttons of the profiles refer to macros by slot (code 41 + index), in
// config.ini as in the Windows program. Deleting a macro moves the macros
// after it down one slot; these rules keep every button on the macro the
// user gave it, and name the buttons that lose theirs.
#pragma once

#include "core/macros/macro.h"
#include "core/profile/profile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Ports;
struct ProgramPaths;

// Button 1 to 6 of profile 1 to 5.
struct ProfileButton {
    int profile;
    int button;
    bool operator==(const ProfileButton&) const = default;
};

// The code a button holds once macro deleted is gone: that macro's code
// becomes "no function" (FUNC_NO_FUNCTION, which the mouse serves as it
// serves a macro), the codes of the macros after it one slot lower; every
// other code stays.
int CodeAfterMacroDelete(int code, int deleted);
// The same for buttons 1 to 6 of one profile.
void KeepButtonsAfterMacroDelete(std::array<int32_t, BUTTON_COUNT + 1>& buttonFunctions, int deleted);

// The buttons of profiles 1 to 5 that play macro m, by profile and then
// button: as config.ini holds them (read as a load reads them) and, for the
// profile on screen, also as the window shows it.
std::vector<ProfileButton> ButtonsPlayingMacro(
    const Ports& ports, const std::string& configPath, const Profile& onScreen, int m);

// Deletes macro j and saves the table to paths.macroFile; in paths.configPath
// the button keys of profiles 1 to 5, of the applied copy and of the
// profile on screen that hold a macro code get CodeAfterMacroDelete, and so
// do the buttons on screen. Each file is written in one atomic replace. All
// or nothing: when a file cannot be written the user is told
// (ReportSaveFailure) and the table, the screen and both files stay as they
// were. True when the macro was deleted. The caller keeps the applied profile
// in step (KeepButtonsAfterMacroDelete on its buttons).
bool DeleteMacroKeepingButtons(
    MacroTable& macros, Profile& onScreen, const Ports& ports, const ProgramPaths& paths, int j);
