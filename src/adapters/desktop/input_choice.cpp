#include "adapters/desktop/input_choice.h"

#include "adapters/uinput/uinput_input.h"
#include "adapters/x11/xtest_input.h"
#include "core/texts.h"

#include <cstdio>
#include <cstring>

bool IsWaylandSession(const char* sessionType, const char* waylandDisplay)
{
    return (sessionType && std::strcmp(sessionType, "wayland") == 0) || (waylandDisplay && *waylandDisplay);
}

InputBackend ChooseInputBackend(
    std::string_view forced, bool waylandSession, const std::function<bool()>& xDisplayOpens)
{
    if (forced == "xtest")
        return InputBackend::XTest;
    if (forced == "uinput" || waylandSession)
        return InputBackend::Uinput;
    return xDisplayOpens() ? InputBackend::XTest : InputBackend::Uinput;
}

std::string UinputRuleInstallCommand()
{
    return "sudo install -m644 data/udev/60-kvo-tarvo.rules /etc/udev/rules.d/ && sudo udevadm control --reload && "
           "sudo udevadm trigger";
}

InputSinkChoice CreateInputSink(
    std::string_view forced, const std::string& uinputPath, bool waylandSession, const Texts* texts)
{
    auto xtest = std::make_unique<XTestInputSink>();
    XTestInputSink* x = xtest.get();
    if (ChooseInputBackend(forced, waylandSession, [x] { return x->Available(); }) == InputBackend::XTest)
        return {std::move(xtest), {}};

    auto uinput = std::make_unique<UinputInputSink>(uinputPath);
    const std::string error = uinput->Create();
    if (error.empty())
        return {std::move(uinput), {}};
    std::fprintf(stderr,
        "kvo-tarvo: cannot open %s (%s), so keys and clicks cannot be synthesised on this session. "
        "To allow it for the logged-in user, install the udev rule: %s (then log in again)\n",
        uinputPath.c_str(), error.c_str(), UinputRuleInstallCommand().c_str());
    InputSinkChoice choice;
    // Short enough for the status line; the full command went to standard error.
    choice.problem = Translated(
        texts, KVO_TR("InputChoice", "无法打开 uinput，按键无法发出：请安装 udev 规则 60-kvo-tarvo.rules"));
    if (forced.empty() && x->Available()) {
        std::fprintf(stderr, "kvo-tarvo: sending through XTest instead, which reaches only X11 programs\n");
        choice.sink = std::move(xtest);
    } else {
        choice.sink = std::move(uinput);
    }
    return choice;
}
