// Which InputSink the program sends through: XTest on an X11 session, uinput
// on a Wayland session (where XTest reaches only the X11 programs under
// XWayland) and wherever no X display opens; the command line may force one.
#pragma once

#include "core/ports.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

enum class InputBackend {
    XTest,
    Uinput
};

// True when the session is a Wayland one: XDG_SESSION_TYPE is "wayland" or
// WAYLAND_DISPLAY is set (either may be null).
bool IsWaylandSession(const char* sessionType, const char* waylandDisplay);

// forced is "xtest", "uinput" or empty (choose by the session). xDisplayOpens
// is asked only when the choice depends on it.
InputBackend ChooseInputBackend(
    std::string_view forced, bool waylandSession, const std::function<bool()>& xDisplayOpens);

// The command that gives the logged-in user /dev/uinput, for the messages
// that say it cannot be opened.
std::string UinputRuleInstallCommand();

struct InputSinkChoice {
    std::unique_ptr<InputSink> sink;  // never null
    // What the status line says when synthesised input cannot reach the
    // session's programs; empty when it can.
    std::string problem;
};

// Builds the chosen sink. When uinput was chosen by the session and cannot be
// opened, XTest stands in where an X display opens (it reaches the X11
// programs at least); a forced uinput stays without a fallback. Problems are
// said once on standard error; the status line's in the language of texts.
InputSinkChoice CreateInputSink(
    std::string_view forced, const std::string& uinputPath, bool waylandSession, const Texts* texts);
