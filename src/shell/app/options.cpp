/*
 * Turns the program's arguments into an AppOptions and supplies the help and version texts. The
 * arguments pass through three stages: a rewrite into a form QCommandLineParser understands, the
 * parse itself, and then checks on the values and on which options may go together. The first
 * failure ends the work with its message in the error field; nothing is printed and the program is
 * not ended here. A script command such as --status leaves as one line of text in the command
 * field, built by RequestLine() and read back by ParseRequestLine() before it is handed out.
 */
#include "shell/app/options.h"

#include "core/commands/remote_command.h"
#include "core/profile/language.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStringList>

#include <algorithm>

#ifndef KVO_VERSION
// A build that names no version still compiles and reports 0. A definition from the build has to
// be a quoted string, because ProgramVersion() returns it as a std::string.
#define KVO_VERSION "0"
#endif

namespace {

// The control socket rides on --virtual-mouse as an optional value, a form
// QCommandLineParser has no word for: that form is handed to it under an
// option name of its own.
constexpr const char* kSocketOptionName = "virtual-mouse-socket";

}  // namespace

// Callers have to look at error before the other fields, because what was read before the failure
// stays filled in: --device-dir=/tmp with --input=foo returns the error about --input and
// deviceDir already set to /tmp. A failure up to the positional check returns before help and
// version are read, so --help beside an unknown option gives the error and help stays false.
AppOptions ParseAppOptions(const std::vector<std::string>& args)
{
    AppOptions options;
    // QCommandLineParser skips the first entry as the program's name. args comes without one, so
    // this entry stands in its place; without it the first real argument would be lost.
    QStringList list{QStringLiteral("kvo-tarvo")};
    for (const std::string& arg : args) {
        const QString a = QString::fromStdString(arg);
        // The prefix with its equals sign is 16 characters long, hence mid(16) for the path.
        // --virtual-mouse=/tmp/s becomes the two arguments --virtual-mouse and
        // --virtual-mouse-socket=/tmp/s, so the mouse is switched on and the path kept. A plain
        // --virtual-mouse does not match and goes through unchanged.
        if (a.startsWith(QLatin1String("--virtual-mouse="))) {
            const QString socket = a.mid(16);
            if (socket.isEmpty()) {
                options.error = "--virtual-mouse= needs a socket path";
                return options;
            }
            list << QStringLiteral("--virtual-mouse") << QStringLiteral("--%1=%2").arg(kSocketOptionName, socket);
        } else if (a.startsWith(QLatin1String("--%1").arg(kSocketOptionName))) {
            // The parser is told about this name further down and would accept it, so it has to be
            // turned away before the parse, while the user's own arguments can still be told from
            // the rewritten ones.
            options.error = "unknown option: " + arg;  // not a name users type
            return options;
        } else {
            list << a;
        }
    }

    QCommandLineParser parser;
    // Lets -status mean the same as --status. In the parser's default mode a single dash starts a
    // run of one-letter options, and -status would be read as s, t, a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption background(QStringLiteral("background"), QString());
    const QCommandLineOption verbose(QStringLiteral("verbose"), QString());
    const QCommandLineOption virtualMouse(QStringLiteral("virtual-mouse"), QString());
    const QCommandLineOption unplugged(QStringLiteral("virtual-mouse-unplugged"), QString());
    // The third argument, the value's name, is what makes an option take a value, either after an
    // equals sign or as the next argument. Options declared without it are plain switches, and
    // --status=x is a parse error.
    const QCommandLineOption socket(QString::fromLatin1(kSocketOptionName), QString(), QStringLiteral("SOCKET"));
    const QCommandLineOption deviceDir(QStringLiteral("device-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption input(QStringLiteral("input"), QString(), QStringLiteral("KIND"));
    const QCommandLineOption uinputPath(QStringLiteral("uinput-path"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption language(QStringLiteral("lang"), QString(), QStringLiteral("LANGUAGE"));
    const QCommandLineOption profile(QStringLiteral("profile"), QString(), QStringLiteral("N"));
    const QCommandLineOption status(QStringLiteral("status"), QString());
    const QCommandLineOption reactionTimes(QStringLiteral("reaction-times"), QString());
    const QCommandLineOption exportTo(QStringLiteral("export"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption importFrom(QStringLiteral("import"), QString(), QStringLiteral("FILE"));
    parser.addOptions({help, version, background, verbose, virtualMouse, unplugged, socket, deviceDir, input,
        uinputPath, language, profile, status, reactionTimes, exportTo, importFrom});
    // parse() only reports failure, whereas process() would print the message and exit by itself.
    // That leaves the caller to decide how an error is shown and which exit code follows.
    if (!parser.parse(list)) {
        options.error = parser.errorText().toStdString();
        return options;
    }
    // No option here works on loose arguments, so a stray word is refused instead of being
    // dropped. Only the first one is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        options.error = "unexpected argument: " + parser.positionalArguments().constFirst().toStdString();
        return options;
    }
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    options.background = parser.isSet(background);
    options.verbose = parser.isSet(verbose);
    options.virtualMouse = parser.isSet(virtualMouse);
    options.virtualMouseUnplugged = parser.isSet(unplugged);
    // Either form of --virtual-mouse satisfies this, since the one with a socket was split into
    // the plain switch and the path above.
    if (options.virtualMouseUnplugged && !options.virtualMouse) {
        options.error = "--virtual-mouse-unplugged needs --virtual-mouse";
        return options;
    }
    // Needs no check for an empty path, because the rewriting loop has already refused one. For
    // this and the other options with a value, value() gives the last one when an option is
    // repeated.
    if (parser.isSet(socket))
        options.controlSocket = parser.value(socket).toStdString();
    if (parser.isSet(deviceDir)) {
        const QString dir = parser.value(deviceDir);
        // An option given as --device-dir= counts as set with an empty value. Refusing it keeps
        // the default /dev from being replaced by an empty path.
        if (dir.isEmpty()) {
            options.error = "--device-dir= needs a folder";
            return options;
        }
        options.deviceDir = dir.toStdString();
    }
    if (parser.isSet(input)) {
        const QString kind = parser.value(input);
        // The comparison is exact, so XTest or an empty value is refused. Without the option,
        // input stays empty, which leaves the choice to the session.
        if (kind != QLatin1String("xtest") && kind != QLatin1String("uinput")) {
            options.error = "--input= takes xtest or uinput, not \"" + kind.toStdString() + "\"";
            return options;
        }
        options.input = kind.toStdString();
    }
    if (parser.isSet(uinputPath)) {
        const QString path = parser.value(uinputPath);
        if (path.isEmpty()) {
            options.error = "--uinput-path= needs a file";
            return options;
        }
        options.uinputPath = path.toStdString();
    }
    if (parser.isSet(language)) {
        const std::string tag = parser.value(language).toStdString();
        const std::vector<std::string>& shipped = ShippedLanguages();
        // The accepted tags come from ShippedLanguages(), while the message here and the help text
        // spell them out by hand, so a change to that list has to be carried into both.
        if (std::find(shipped.begin(), shipped.end(), tag) == shipped.end()) {
            options.error = "--lang= takes zh_CN or en, not \"" + tag + "\"";
            return options;
        }
        options.language = tag;
    }

    // Counts how many different commands were given; a repeated one counts once. --profile=2
    // --status makes 2 and is refused, --status --background makes 1 with background set and is
    // refused too, and --background alone makes 0 and passes.
    int commands = 0;
    for (const QCommandLineOption* o : {&profile, &status, &reactionTimes, &exportTo, &importFrom})
        commands += parser.isSet(*o) ? 1 : 0;
    if (commands > 1 || (commands == 1 && options.background)) {
        options.error = "--profile, --status, --reaction-times, --export, --import and --background go one at a time";
        return options;
    }
    RemoteRequest request;
    if (parser.isSet(profile)) {
        const QString n = parser.value(profile);
        // The length is tested first, so n[0] is not read from an empty value. 0, 6 and 12 are all
        // refused, and the character range leaves only the plain digits 1 to 5, which digitValue()
        // turns into the numbers 1 to 5.
        if (n.size() != 1 || n[0] < QLatin1Char('1') || n[0] > QLatin1Char('5')) {
            options.error = "--profile takes a profile number 1 to 5, not \"" + n.toStdString() + "\"";
            return options;
        }
        request.verb = RemoteVerb::Profile;
        request.profile = n[0].digitValue();
    } else if (parser.isSet(status)) {
        request.verb = RemoteVerb::Status;
    } else if (parser.isSet(reactionTimes)) {
        request.verb = RemoteVerb::ReactionTimes;
    } else if (parser.isSet(exportTo) || parser.isSet(importFrom)) {
        // Both commands share the path handling. With /data/in as the current folder,
        // --export=../p.ini is sent as /data/p.ini; cleanPath() works on the text alone and does
        // not ask whether the file exists.
        const bool isExport = parser.isSet(exportTo);
        const QString file = parser.value(isExport ? exportTo : importFrom);
        if (file.isEmpty()) {
            options.error = std::string(isExport ? "--export" : "--import") + " needs a file";
            return options;
        }
        request.verb = isExport ? RemoteVerb::Export : RemoteVerb::Import;
        // The running copy may work in another folder: it gets the whole path.
        request.path = QDir::cleanPath(QDir::current().absoluteFilePath(file)).toStdString();
    }
    // Reading the new line back at once turns a request the channel's parser refuses into an
    // ordinary option error, with the parser's reason as the message. The refused line stays in
    // command, one more reason to test error first.
    if (commands == 1) {
        options.command = RequestLine(request);
        std::string why;
        if (!ParseRequestLine(options.command, &why)) {
            options.error = why;
            return options;
        }
    }
    return options;
}

// programName appears in the usage line only; the folders and the autostart file further down are
// spelled out. Defaults, ranges and option names are plain text here, so a change in
// ParseAppOptions() or in AppOptions has to be repeated by hand.
std::string AppHelpText(const std::string& programName)
{
    // The quoted lines after the second plus sign are joined into one literal by the compiler, so
    // each needs its own \n, and a comma or plus sign between them is not wanted.
    return "Usage: " + programName
        + " [OPTION]...\n"
          "Configuration tool and software driver of the six-button macro mouse.\n"
          "\n"
          "  --background             start hidden in the tray (the start at login); without\n"
          "                           the mouse, wait for it and set it up when it is plugged\n"
          "                           in. Starting the program again shows the window\n"
          "  --verbose                log the mouse's discovery, its reports, every apply and\n"
          "                           every action to standard error (warnings and errors\n"
          "                           always go there)\n"
          "  --virtual-mouse          run against a virtual mouse instead of the real one,\n"
          "                           so the program can be tried without the hardware\n"
          "  --virtual-mouse=SOCKET   the same, and take control commands on the local socket\n"
          "                           SOCKET, one a line: press N, release N (button 1-6),\n"
          "                           unplug, plug, state; each answers one line. Only a\n"
          "                           stale socket at SOCKET is replaced; anything else\n"
          "                           there ends the program with exit code 2\n"
          "  --virtual-mouse-unplugged  with --virtual-mouse: the virtual mouse starts\n"
          "                           unplugged until the socket's plug command\n"
          "  --device-dir=DIR         look for the mouse's hidraw nodes in DIR (default /dev)\n"
          "  --input=xtest|uinput     how keys and clicks are sent: XTest (X11) or uinput\n"
          "                           (default: uinput on a Wayland session, else XTest)\n"
          "  --uinput-path=PATH       the uinput device file (default /dev/uinput)\n"
          "  --lang=zh_CN|en          the language of the window and messages (default:\n"
          "                           from the locale, Chinese for zh*, else English)\n"
          "  -h, --help               show this help and exit\n"
          "      --version            show the version and exit\n"
          "\n"
          "Commands for scripts (one at a time). With the program running, that copy\n"
          "carries the command out, so its window and driver follow; without one, the\n"
          "command opens the mouse itself and exits without a window:\n"
          "  --profile=N              choose profile N (1-5) and apply it to the mouse, as\n"
          "                           clicking the profile and the apply button does\n"
          "  --status                 print one JSON line: connected, profile, dpiLevel\n"
          "                           (0-3), dpiSteps, dpiEnabled, lighting, buttons (the\n"
          "                           function names), functions (their codes),\n"
          "                           unsavedEdits (the window shows edits not saved) and\n"
          "                           switchHeld (why the program in front did not get\n"
          "                           its profile)\n"
          "  --reaction-times         print one JSON line on how quickly the driver answered\n"
          "                           the last presses (up to 4096): presses, p50Us, p99Us\n"
          "                           and maxUs (read of the press report -> first key or\n"
          "                           click sent, in microseconds) and samples, pairs of the\n"
          "                           read's monotonic clock time and the reaction, in ns\n"
          "  --export=FILE            write the current profile into FILE, as the export\n"
          "                           button does (section Config7)\n"
          "  --import=FILE            read an exported profile from FILE into the current\n"
          "                           profile, save it and apply it\n"
          "  A command exits with 0 when it did what it says: --status and\n"
          "  --reaction-times report with a mouse or without one (\"connected\":false).\n"
          "  When it could not (no mouse for --profile or --import, unsaved edits in the\n"
          "  window, a file that cannot be read or written or is no regular file, a\n"
          "  running copy that does not answer): one line on standard error and exit\n"
          "  code 1; a bad number or option: exit code 2.\n"
          "\n"
          "A program folder that holds config.ini and may be written keeps config.ini,\n"
          "Macro.dat and the skins beside the program; an installed program keeps\n"
          "config.ini and Macro.dat in $XDG_CONFIG_HOME/kvo-tarvo (~/.config/kvo-tarvo).\n"
          "The window's menu and the tray menu turn the start at login on and off\n"
          "($XDG_CONFIG_HOME/autostart/kvo-tarvo.desktop).\n";
}

// For the name kvo-tarvo and a build without a version this gives "kvo-tarvo 0" and a line end,
// ready to be written out as it is.
std::string AppVersionText(const std::string& programName)
{
    return programName + " " + ProgramVersion() + "\n";
}

std::string ProgramVersion()
{
    return KVO_VERSION;
}
