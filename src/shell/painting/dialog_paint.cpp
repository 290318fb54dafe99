#include "shell/painting/dialog_paint.h"

#include "core/window/skin_files.h"
#include "shell/painting/large_image.h"
#include "shell/painting/skin_painter.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <cstdio>

namespace {

// No dialog of the skin is larger than a skin's window may be.
const QSize kDialogImageLimit(kMaxSkinImageSide, kMaxSkinImageSide);

}  // namespace

QImage LoadSkinImage(const QString& path)
{
    QString refused;
    const QImage image = ReadImageFile(path, kDialogImageLimit, &refused);
    if (!refused.isEmpty())
        std::fprintf(stderr, "kvo-tarvo: %s\n", qPrintable(refused));
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

QSize MaskSizeOr(const QString& maskPath, const QImage& face, QSize fallback)
{
    // Only the size of the mask is used, so the header is enough.
    QImageReader reader(maskPath);
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty() && size.width() <= kDialogImageLimit.width()
        && size.height() <= kDialogImageLimit.height())
        return size;
    const QImage mask = LoadSkinImage(maskPath);
    if (!mask.isNull())
        return mask.size();
    if (!face.isNull())
        return face.size();
    return fallback;
}

QImage FaceCanvas(const QImage& face, QSize size)
{
    // A painter cannot open on a null image, so a 0 by 40 size becomes 1 by 40.
    QImage canvas(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas.fill(kPlainFace);
    if (!face.isNull()) {
        QPainter p(&canvas);
        p.drawImage(0, 0, face);
    }
    return canvas;
}

SkinText::SkinText() : m_font(SkinFont()), m_metrics(m_font)
{ }

TextSize SkinText::Measure(const std::string& utf8) const
{
    return TextSize{m_metrics.horizontalAdvance(QString::fromStdString(utf8)), m_metrics.height()};
}

TextMeasure SkinText::Measurer() const
{
    return [this](const std::string& utf8) { return Measure(utf8); };
}

void ExecuteDialogPlan(QImage& canvas, const PickerPaintPlan& plan, const DialogImages& images, const SkinText& text)
{
    QPainter painter(&canvas);
    for (const CopyOp& op : plan.copies) {
        const QImage& source = op.source == PaintImage::Down ? images.down : images.over;
        const QRect block(op.dx, op.dy, op.width, op.height);
        if (source.isNull())
            painter.fillRect(block, op.source == PaintImage::Down ? kPlainDown : kPlainOver);
        else
            painter.drawImage(block.topLeft(), source, QRect(op.sx, op.sy, op.width, op.height));
    }
    painter.setFont(text.Font());
    const int ascent = text.Ascent();
    for (const TextOp& t : plan.texts) {
        if (t.text.empty())
            continue;
        painter.setPen(QColor::fromRgb(t.rgb));
        painter.drawText(t.x, t.y + ascent, QString::fromStdString(t.text));
    }
}
