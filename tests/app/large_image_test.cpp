// Window-sized images: their own memory, and files read into it as Qt's own
// reader reads them.
#include "shell/painting/large_image.h"
#include "support/image_files.h"
#include "support/qt_app.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A picture with edges and colour in every part, so that a wrong row
// length or a lost row shows.
QImage Pattern(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x ^ y) * 3) & 0xff));
    return image.convertToFormat(format);
}

TEST(LargeImage, FilesReadAsQtReadsThem)
{
    EnsureQtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QSize size;
        QImage::Format format;
    } cases[] = {
        {"page.jpg", {800, 600}, QImage::Format_RGB32},         // a skin page: large, its own mapping
        {"mask.jpg", {1001, 1100}, QImage::Format_Grayscale8},  // rows not a multiple of 4 bytes
        {"mask.bmp", {800, 600}, QImage::Format_RGB32},
        {"icon.png", {32, 32}, QImage::Format_ARGB32},  // small: a plain image
        {"strip.jpg", {150, 361}, QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(Pattern(c.size, c.format).save(path)) << c.name;
        const QImage expected(path);
        ASSERT_FALSE(expected.isNull()) << c.name;
        const QImage read = ReadImageFile(path);
        EXPECT_EQ(read.size(), expected.size()) << c.name;
        EXPECT_EQ(read.format(), expected.format()) << c.name;
        EXPECT_TRUE(read == expected) << c.name;
    }

    // A missing file, an empty one and a cut-off one read as nothing.
    EXPECT_TRUE(ReadImageFile(dir.filePath("missing.jpg")).isNull());
    QFile empty(dir.filePath("empty.jpg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_TRUE(ReadImageFile(empty.fileName()).isNull());
    QFile whole(dir.filePath("page.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray head = whole.read(200);
    QFile cut(dir.filePath("cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(head);
    cut.close();
    const QImage partial = ReadImageFile(cut.fileName());
    const QImage qtPartial(cut.fileName());
    EXPECT_EQ(partial.isNull(), qtPartial.isNull());
}

TEST(LargeImage, OwnMemoryBehavesAsAnImage)
{
    EnsureQtApp();
    EXPECT_TRUE(NewLargeImage(QSize(0, 600), QImage::Format_RGB32).isNull());
    EXPECT_TRUE(NewLargeImage(QSize(800, 600), QImage::Format_Invalid).isNull());

    QImage image = NewLargeImage(QSize(800, 600), QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.bytesPerLine(), 800 * 4);
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(700, 500, 100, 100), Qt::blue);
    }
    // A copy keeps the pixels after the original is changed and after it is gone.
    QImage copy = image;
    image.setPixel(0, 0, qRgb(0, 255, 0));
    EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));
    image = QImage();
    EXPECT_EQ(copy.pixel(799, 599), qRgb(0, 0, 255));
    EXPECT_EQ(copy.pixel(10, 10), qRgb(255, 0, 0));
}

TEST(LargeImage, AnImageOverTheLimitIsRefusedBeforeItIsDecoded)
{
    EnsureQtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString huge = dir.filePath("main_mask.jpg");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(JpegClaiming(12000, 12000));
    file.close();
    ASSERT_EQ(QImageReader(huge).size(), QSize(12000, 12000));
    const QString fits = dir.filePath("page.jpg");
    ASSERT_TRUE(Pattern({800, 600}, QImage::Format_RGB32).save(fits));

    struct Case {
        QString path;
        QSize limit;
        bool decoded;
    } cases[] = {
        {huge, {1600, 1200}, false}, {huge, {12000, 11999}, false},  // one side over is enough
        {fits, {800, 600}, true},                                    // exactly the limit
        {fits, {799, 4096}, false}, {fits, {}, true},                // no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        QString refused;
        const QImage image = ReadImageFile(c.path, c.limit, &refused);
        EXPECT_EQ(!image.isNull(), c.decoded);
        EXPECT_EQ(refused.isEmpty(), c.decoded) << qPrintable(refused);
        if (!c.decoded) {
            EXPECT_TRUE(refused.contains(c.path)) << qPrintable(refused);
            const QSize size = QImageReader(c.path).size();
            EXPECT_TRUE(refused.contains(QString("%1×%2").arg(size.width()).arg(size.height()))) << qPrintable(refused);
        }
    }
}

}  // namespace
