#include "shell/app/application.h"
#include "shell/app/options.h"
#include "shell/app/quit_signals.h"
#include "shell/app/script_command.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before Qt starts its threads, so that none of them takes a termination
    // signal the shutdown should handle.
    BlockQuitSignals();
    // The command line is read before Qt starts, so that --help, --version
    // and a mistyped option work without a display.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const AppOptions options = ParseAppOptions(args);
    if (!options.error.empty()) {
        std::fprintf(stderr, "kvo-tarvo: %s\nTry 'kvo-tarvo --help'.\n", options.error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(AppHelpText("kvo-tarvo").c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(AppVersionText("kvo-tarvo").c_str(), stdout);
        return 0;
    }
    if (!options.command.empty()) {
        // A command for scripts needs no display: it asks the running copy,
        // or opens the mouse itself, and ends.
        QCoreApplication app(argc, argv);
        return RunScriptCommand(options);
    }
    PrepareDisplayConnection();
    // Both make the first frame come sooner, at a price in resident memory
    // (huge pages, the font configuration) that a start in the background
    // would pay for a window nobody may ask for.
    std::optional<FontConfigWarmUp> fonts;
    if (!options.background) {
        PrepareImageMemory();
        fonts.emplace();
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Application program(options);
    return program.Run();
}
