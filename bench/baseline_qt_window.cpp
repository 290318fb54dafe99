// The baseline of the window benchmarks: a minimal Qt Widgets window of the
// program's size with three plain pages of labels. A left click shows the
// next page, a right click opens a plain pop-up menu of ten rows. It has no
// timers and no threads of its own, so what it costs while idle is what Qt
// itself costs.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class BaselineWindow : public QWidget {
public:
    BaselineWindow()
    {
        setWindowTitle("kvo-bench-baseline");
        setFixedSize(800, 600);
        auto* layout = new QVBoxLayout(this);
        m_pages = new QStackedWidget(this);
        layout->addWidget(m_pages);
        for (int page = 0; page < 3; ++page) {
            auto* widget = new QWidget(m_pages);
            auto* rows = new QVBoxLayout(widget);
            for (int row = 0; row < 8; ++row)
                rows->addWidget(new QLabel(QString("Page %1, row %2").arg(page + 1).arg(row + 1), widget));
            m_pages->addWidget(widget);
        }
        for (int row = 0; row < 10; ++row)
            m_menu.addAction(QString("Row %1").arg(row + 1));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton)
            m_menu.popup(event->globalPosition().toPoint());
        else
            m_pages->setCurrentIndex((m_pages->currentIndex() + 1) % m_pages->count());
    }

private:
    QStackedWidget* m_pages = nullptr;
    QMenu m_menu;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // --at=X,Y places the window, so that it can sit beside the program's.
    int x = 0, y = 0;
    for (int i = 1; i < argc; ++i)
        if (std::sscanf(argv[i], "--at=%d,%d", &x, &y) == 2)
            break;
    BaselineWindow window;
    window.move(x, y);
    window.show();
    return app.exec();
}
