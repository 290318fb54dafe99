#include "shell/app/options.h"

namespace {

bool TakeValue(const std::string& arg, const std::string& name, std::string& value)
{
    if (arg.rfind(name + "=", 0) != 0)
        return false;
    value = arg.substr(name.size() + 1);
    return true;
}

}  // namespace

AppOptions ParseAppOptions(const std::vector<std::string>& args)
{
    AppOptions options;
    for (const std::string& arg : args) {
        std::string value;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--virtual-mouse") {
            options.virtualMouse = true;
        } else if (TakeValue(arg, "--virtual-mouse", value)) {
            if (value.empty()) {
                options.error = "--virtual-mouse= needs a socket path";
                return options;
            }
            options.virtualMouse = true;
            options.controlSocket = value;
        } else if (TakeValue(arg, "--device-dir", value)) {
            if (value.empty()) {
                options.error = "--device-dir= needs a folder";
                return options;
            }
            options.deviceDir = value;
        } else {
            options.error = "unknown option: " + arg;
            return options;
        }
    }
    return options;
}

std::string AppHelpText(const std::string& programName)
{
    return "Usage: " + programName + " [OPTION]...\n"
           "Configuration tool and software driver of the six-button macro mouse.\n"
           "\n"
           "  --virtual-mouse          run against a virtual mouse instead of the real one,\n"
           "                           so the program can be tried without the hardware\n"
           "  --virtual-mouse=SOCKET   the same, and take control commands on the local socket\n"
           "                           SOCKET, one a line: press N, release N (button 1-6),\n"
           "                           unplug, plug, state; each answers one line. Only a\n"
           "                           stale socket at SOCKET is replaced; anything else\n"
           "                           there ends the program with exit code 2\n"
           "  --device-dir=DIR         look for the mouse's hidraw nodes in DIR (default /dev)\n"
           "  -h, --help               show this help and exit\n"
           "\n"
           "The program keeps config.ini, Macro.dat and the skins folder beside itself.\n";
}
