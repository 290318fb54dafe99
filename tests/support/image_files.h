// Image files for the tests of the skin's images: a small JPEG whose header
// claims another size, as a hostile or broken skin file may. A reader that
// trusts the header would take memory for the claimed size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <string>

// A JPEG of 16 x 16 pixels whose frame header says width x height (up to
// 65535): empty when the header was not found.
inline QByteArray JpegClaiming(int width, int height)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(qRgb(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "JPEG"))
        return {};
    // The baseline frame header: FF C0, length, precision, height, width.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0 || frame + 9 > bytes.size())
        return {};
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}
