// Whole-profile operations: export to an exchange file, import from one, and
// the reset to the factory state.
#pragma once

#include <string>

struct Ports;
class Texts;

struct ApplyParts;
struct ApplyResult;
struct Profile;

// The exchange section number ("Config7").
constexpr int EXCHANGE_PROFILE_NUMBER = 7;

// The exchange files' filter of the file dialogs, in the "FileDialog" context.
extern const char* const kExchangeFileFilter;
// The file name the export's save dialog offers: one named for the profile.
std::string ExportFileNameOf(const Profile& profile, const Texts* texts);

// The in-memory profile into "Config7" of path, the file the user chose.
// Gives the status line's word naming the file; empty when the file could not
// be written (the failure was shown).
std::string ExportProfileTo(Profile& profile, const Ports& ports, const std::string& path);

// Whether path holds an exported profile (a "Config7" section).
bool HoldsExportedProfile(const Ports& ports, const std::string& path);
// The in-memory profile from "Config7" of path; nothing is written or sent.
void ImportProfileFrom(Profile& profile, const Ports& ports, const std::string& path);
// ImportProfileFrom of the file the user chose. Gives the status line's word
// naming the file; empty when the file holds no exported profile (which is
// shown, and the profile stays as it was).
std::string ImportExportedProfile(Profile& profile, const Ports& ports, const std::string& path);

// Factory profile 1, presets into 2 to 5, current profile reloaded, factory
// macros loaded and saved, then ApplyProfile, whose result it returns (the
// caller starts the blink of a run prompt it armed). The macro table is
// replaced, so a macro list on screen must be refilled (ResetAnswered asks
// for it).
ApplyResult ResetToDefaults(const ApplyParts& parts);
