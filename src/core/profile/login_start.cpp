#include "core/profile/login_start.h"

namespace {

// Characters that make an Exec argument need double quotes.
bool NeedsQuotes(const std::string& argument)
{
    if (argument.empty())
        return true;
    for (const char c : argument) {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '"':
        case '\'':
        case '\\':
        case '>':
        case '<':
        case '~':
        case '|':
        case '&':
        case ';':
        case '$':
        case '*':
        case '?':
        case '#':
        case '(':
        case ')':
        case '`':
            return true;
        default:
            break;
        }
    }
    return false;
}

// One Exec argument: quoted where needed, with the four characters a quoted
// argument escapes, and a percent sign doubled so it is not a field code.
std::string ExecArgument(const std::string& argument)
{
    const bool quoted = NeedsQuotes(argument);
    std::string out = quoted ? "\"" : "";
    for (const char c : argument) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    if (quoted)
        out += '"';
    return out;
}

// A value of the desktop file: its own escapes come on top of the Exec
// quoting, so a backslash of the quoting is written twice.
std::string DesktopValue(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string AutostartEntryPath(const LocationFacts& facts)
{
    return ConfigHomeOf(facts) + "/autostart/kvo-tarvo.desktop";
}

namespace {

// The Exec command. GLib's loader (the one GNOME's autostart uses) looks the
// program up by the command's first word before it turns %% back into %, so
// a program path holding % would never be found there: such a path goes
// behind nice -n 0, which every loader finds and which runs the program
// itself with the same arguments and priority (env would take a path with
// '=' for a variable).
std::string ExecCommand(const std::string& executablePath)
{
    const std::string program = ExecArgument(executablePath) + " --background";
    if (executablePath.find('%') == std::string::npos)
        return program;
    return "nice -n 0 -- " + program;
}

}  // namespace

std::string AutostartEntryText(const std::string& executablePath)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=KVO Tarvo\n"
           "Name[zh_CN]=岚枢鼠标\n"  // not translated: the entry carries its own languages
           "Comment=Runs the KVO Tarvo mouse driver in the tray\n"
           "Comment[zh_CN]=在托盘中运行岚枢鼠标驱动\n"  // not translated: as above
           "Exec="
        + DesktopValue(ExecCommand(executablePath))
        + "\n"
          "Icon=kvo-tarvo\n"
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n";
}
