// Paints the function picker's rows; the first level marks its group rows with an arrow.
#include "skingen/picker.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace skingen {

// Paints a whole column of picker rows in a single look, so a caller needing a highlighted row
// renders the column again in another look and copies that row's band over. Each row gets its
// gradient, top line, stripe and arrow in turn, and the outer edges come last, over the finished
// rows. The left edge therefore covers the first of the stripe's three pixels.
QImage RenderPicker(int width, int rowHeight, int rows, Look look, bool groupArrows)
{
    // The extra pixel holds the line closing the last row: 10 rows of 30 give height 301, with
    // that line at y = 300.
    QImage img(width, rows * rowHeight + 1, QImage::Format_RGB32);
    img.fill(QColor(26, 29, 33));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int r = 0; r < rows; ++r) {
        const QRect band(0, r * rowHeight, width, rowHeight);
        QLinearGradient g(band.topLeft(), band.bottomLeft());
        if (look == Look::Normal) {
            g.setColorAt(0, QColor(36, 40, 45));
            g.setColorAt(1, QColor(30, 33, 37));
        } else if (look == Look::Over) {
            g.setColorAt(0, QColor(30, 72, 88));
            g.setColorAt(1, QColor(22, 54, 66));
        } else {
            g.setColorAt(0, QColor(0, 132, 168));
            g.setColorAt(1, QColor(0, 96, 122));
        }
        p.fillRect(band, g);
        p.fillRect(QRect(0, band.top(), width, 1), QColor(52, 58, 66));
        if (look != Look::Normal) {
            p.fillRect(
                QRect(0, band.top() + 1, 3, rowHeight - 1), look == Look::Over ? kTealBright : QColor(160, 240, 255));
        }
        // Rows count from 0 here, so the arrows land on the seventh to tenth rows.
        if (groupArrows && r >= 6 && r <= 9) {
            const double cy = band.top() + rowHeight / 2.0;
            QPainterPath chevron;
            chevron.moveTo(width - 16, cy - 4.5);
            chevron.lineTo(width - 11, cy);
            chevron.lineTo(width - 16, cy + 4.5);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(look == Look::Normal ? kTeal : QColor(220, 250, 255), 1.8));
            p.drawPath(chevron);
        }
    }
    p.fillRect(QRect(0, rows * rowHeight, width, 1), QColor(52, 58, 66));
    p.fillRect(QRect(0, 0, 1, img.height()), kTeal);
    p.fillRect(QRect(width - 1, 0, 1, img.height()), QColor(52, 58, 66));
    return img;
}

}  // namespace skingen
