#include "shell/painting/large_image.h"

#include <QCoreApplication>
#include <QImageReader>

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this an image shares the heap: a whole huge page each would waste
// more than the faults it saves.
constexpr std::size_t kLargeBytes = std::size_t{1} << 20;

void UnmapPixels(void* info)
{
    // The mapping's start is the pixel data; its length rides in info.
    auto* length = static_cast<std::size_t*>(info);
    munmap(reinterpret_cast<void*>(length[1]), length[0]);
    delete[] length;
}

QString TooLargeText(const QString& path, QSize size, QSize limit)
{
    const QString text
        = QCoreApplication::translate("SkinImages", "图片太大，没有加载：%1\n%2×%3 像素，此皮肤最多 %4×%5 像素");
    return text.arg(path).arg(size.width()).arg(size.height()).arg(limit.width()).arg(limit.height());
}

}  // namespace

QImage NewLargeImage(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes < kLargeBytes || depth <= 0)
        return QImage(size, format);
    const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped with a huge page's slack, then trimmed to an aligned start:
    // only an aligned range can be backed by one.
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return QImage(size, format);
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::size_t tail = (start + length + kHugePage) - (aligned + length);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    auto* info = new std::size_t[2]{length, std::size_t(aligned)};
    QImage image(
        reinterpret_cast<uchar*>(aligned), size.width(), size.height(), bytesPerLine, format, UnmapPixels, info);
    if (image.isNull())
        UnmapPixels(info);
    return image;
}

QImage ReadImageFile(const QString& path, QSize limit, QString* refused)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (limit.isValid()) {
        if (size.isValid() && (size.width() > limit.width() || size.height() > limit.height())) {
            if (refused)
                *refused = TooLargeText(path, size, limit);
            return QImage();
        }
        // A header that gives no size cannot make the decoder take more than
        // an image of the limit would (in MB, 32 bits a pixel, rounded up).
        reader.setAllocationLimit(int((qint64(limit.width()) * limit.height() * 4 >> 20) + 1));
    }
    const QImage::Format format = reader.imageFormat();
    // A reader that keeps the size and format it announced decodes into the
    // image it is given; one that changes its mind makes its own.
    QImage image = size.isValid() && format != QImage::Format_Invalid ? NewLargeImage(size, format) : QImage();
    if (!reader.read(&image))
        return QImage();
    return image;
}
