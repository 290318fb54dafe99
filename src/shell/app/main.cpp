#include "shell/app/app.h"
#include "shell/app/options.h"
#include "shell/app/quit_signals.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before Qt starts its threads, so that none of them takes a termination
    // signal the shutdown should handle.
    BlockQuitSignals();
    // Help needs no display, so it is answered before Qt starts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(AppHelpText("kvo-tarvo").c_str(), stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> args;
    const QStringList list = QCoreApplication::arguments();
    for (int i = 1; i < list.size(); ++i)
        args.push_back(list[i].toStdString());
    const AppOptions options = ParseAppOptions(args);
    if (!options.error.empty()) {
        std::fprintf(stderr, "kvo-tarvo: %s\nTry 'kvo-tarvo --help'.\n", options.error.c_str());
        return 2;
    }
    CKVO_TarvoApp program(options);
    return program.InitInstance();
}
