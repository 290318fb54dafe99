// The baseline of the program's shown window: a bare frameless Qt Widgets
// window of a given size that paints itself once (a gradient, so that the
// frame is told from the bare background) and does nothing else.
//
//   bench_baseline_qt_bare_window --size=WxH [--at=X,Y]
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setWindowTitle("kvo-bench-bare");
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, QColor(40, 60, 120));
        painter.fillRect(rect(), gradient);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int width = 800, height = 600, x = 0, y = 0;
    for (int i = 1; i < argc; ++i) {
        std::sscanf(argv[i], "--size=%dx%d", &width, &height);
        std::sscanf(argv[i], "--at=%d,%d", &x, &y);
    }
    BareWindow window;
    window.setFixedSize(width, height);
    window.move(x, y);
    window.show();
    return app.exec();
}
