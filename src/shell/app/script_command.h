// The commands for scripts (--profile, --status, --export, --import): the
// running copy answers them over the single-instance channel; without one,
// the command opens the mouse itself and exits, without a window.
#pragma once

#include "core/window/skin_files.h"
#include "shell/app/options.h"

#include <array>
#include <memory>
#include <string>

class CatalogueTexts;
class DriverSession;
class FileSystem;
class Texts;

// The function names of the commands' answers, entry k - 1 for code k: the
// skin's of the scripts' language (English, whatever the window speaks), so
// that a script reads the same names with and without a running copy.
// Empty names where that skin cannot be read: the codes still tell.
using ScriptNames = std::array<std::string, kFunNameCount>;
ScriptNames LoadScriptNames(FileSystem& files, const std::string& skinDir);

// Carries out options.command and prints its outcome: a status on standard
// output, a failure as one line on standard error. The process's exit code:
// 0 when it worked, 1 when it did not. Needs a QCoreApplication, no display.
int RunScriptCommand(const AppOptions& options);

// The core's texts in the scripts' language (English), for the commands'
// answers; a catalogue that cannot be loaded is said on standard error.
std::unique_ptr<CatalogueTexts> LoadScriptTexts();

// The running copy's answer line to one request line, carried out on the
// window thread by the session, after its start-up's profile (the views
// hear what the command applied). Its messages come from scriptTexts
// (LoadScriptTexts), whatever the window speaks.
std::string AnswerScriptRequest(
    DriverSession& session, const ScriptNames& names, const Texts& scriptTexts, const std::string& line);
