// Whole-profile operations: export to an exchange file, import from one, and
// the reset to the factory state.
#pragma once

#include <string>

struct Ports;

struct ApplyParts;
struct ApplyResult;
struct Profile;

// The exchange section number ("Config7").
constexpr int EXCHANGE_PROFILE_NUMBER = 7;

// Save dialog through the Ui port, then the in-memory profile into "Config7"
// of the chosen file, then a redraw. False on cancel.
bool ExportProfile(Profile& profile, const Ports& ports);

// The in-memory profile from "Config7" of path; nothing is written or sent.
void ImportProfileFrom(Profile& profile, const Ports& ports, const std::string& path);
// Open dialog through the Ui port, then ImportProfileFrom. False on cancel.
bool ImportProfile(Profile& profile, const Ports& ports);

// Factory profile 1, presets into 2 to 5, current profile reloaded, factory
// macros loaded and saved, then ApplyProfile, whose result it returns (the
// caller starts the blink of a run prompt it armed). The macro table is
// replaced, so a macro list on screen must be refilled (OnResetAnswer asks
// for it).
ApplyResult ResetToDefaults(const ApplyParts& parts);
