// The commands a script gives the program (--profile, --status, --export,
// --import): the one-line requests and answers of the single-instance
// channel, the status line in JSON, and carrying a command out on the
// program's parts. The same code serves a running copy and a command that
// finds none and opens the mouse itself, so both give the same results.
#pragma once

#include "core/profile/profile.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct ApplyParts;
class ReactionTimes;

enum class RemoteVerb {
    Show,           // bring the window to the front (what a plain second start asks)
    Profile,        // choose profile 1 to 5 and apply it
    Status,         // one JSON line on the mouse and the applied profile
    Export,         // the current profile into an exchange file
    Import,         // the current profile from an exchange file, saved and applied
    ReactionTimes,  // one JSON line on how quickly the driver answered the last presses
};

struct RemoteRequest {
    RemoteVerb verb = RemoteVerb::Show;
    int profile = 0;   // Profile: 1 to 5
    std::string path;  // Export, Import: an absolute path without line breaks
};

// "show", "profile 3", "status", "reaction-times", "export /path", "import /path".
std::string RequestLine(const RemoteRequest& request);
// The request of one line (without its line end); nullopt with *error set
// when the line is none of the forms above or its argument is out of range.
std::optional<RemoteRequest> ParseRequestLine(std::string_view line, std::string* error);

// Whether a command worked, and its text: the JSON of a status, a note for
// the caller's standard error, or why it failed.
struct RemoteAnswer {
    bool ok = false;
    std::string text;
};

// "ok", "ok TEXT" or "error: TEXT"; line breaks in the text become "; " so
// the answer stays one line.
std::string AnswerLine(const RemoteAnswer& answer);
// An answer line that is neither form is a failed command naming what came.
RemoteAnswer ParseAnswerLine(std::string_view line);

// What --status reports.
struct MouseStatus {
    bool connected = false;
    int profile = 0;                              // the profile last applied (CurConfig)
    int dpiLevel = 0;                             // 0 to 3
    std::array<int, DPI_LEVEL_COUNT> dpiSteps{};  // 0 to 4 for each level
    std::array<bool, DPI_LEVEL_COUNT> dpiEnabled{};
    int lighting = 0;                               // 0 to 3
    std::array<int, BUTTON_COUNT> functions{};      // codes of buttons 1 to 6
    std::array<std::string, BUTTON_COUNT> buttons;  // their names as the window shows them
    // The window shows edits nobody saved (a profile or import is refused).
    bool unsavedEdits = false;
    // Why the program in front did not get its profile; empty when it did.
    std::string switchHeld;
};

// {"connected":true,"profile":2,"dpiLevel":1,"dpiSteps":[..4..],"dpiEnabled":[..4..],
//  "lighting":0,"buttons":[..6 names..],"functions":[..6 codes..],"unsavedEdits":false,
//  "switchHeld":""}
std::string StatusJson(const MouseStatus& status);

// True when the profile on screen differs from what config.ini holds for its
// number in any value the file stores: edits nobody saved, which a load of
// another profile would throw away.
bool HasUnsavedEdits(const Profile& profile, const Ports& ports, const std::string& configPath);

// The outcome of a command carried out (an apply's follow-up is told by the
// apply itself).
struct RemoteOutcome {
    RemoteAnswer answer;
};

// Names a function code as the window shows it (a macro code by the macro's name).
using FunctionNamer = std::function<std::string(int code)>;

// What the status takes from the window beyond the parts.
struct RemoteContext {
    FunctionNamer nameOf;
    std::string switchHeld;                        // the status line's note of a held profile switch
    const ReactionTimes* reactionTimes = nullptr;  // none: no press was timed
};

// Carries out profile, status, export or import on the window thread (show
// is the caller's). A profile or import needs the mouse and refuses edits on
// screen nobody saved; the files keep what they held when a command fails
// before its apply. Messages the commands would show the user (a file that
// cannot be written) come back in the answer instead, in the language of
// parts.ports.texts (the script commands' ports are English).
RemoteOutcome CarryOutRequest(const RemoteRequest& request, const ApplyParts& parts, const RemoteContext& context);
