// The baseline of the program's background mode: a bare Qt Widgets program
// with a tray icon of the program's own picture and no window, nothing
// else. What it holds resident is what a Qt program in the tray costs.
//
//   bench_baseline_qt_tray --icon=PATH
#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QString path;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--icon=", 7) == 0)
            path = QString::fromLocal8Bit(argv[i] + 7);
    // Read as the program reads its icon: by Qt's PNG reader alone.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QSystemTrayIcon tray(QIcon(QPixmap::fromImage(reader.read())));
    tray.setToolTip("kvo-bench-tray");
    tray.show();
    return app.exec();
}
