// Images the size of the window: their memory is asked for in one piece the
// kernel may back with a huge page, so that the first paint takes one page
// fault per image instead of hundreds (each fault of fresh memory is dear on
// a virtual machine, and the window's start-up decodes and composes several).
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A new image of the given size and format; its pixels are not set. Large
// images get their own huge-page-aligned mapping, small ones (and any the
// mapping is refused for) are plain QImages. Null for an empty size.
QImage NewLargeImage(QSize size, QImage::Format format);

// Reads an image file as QImage(path) does, the same pixels in the same
// format, decoding large ones straight into NewLargeImage memory. Null when
// the file is missing or cannot be decoded. With a valid limit, an image
// wider or higher than it is not decoded at all (its header tells its size
// first): null, and *refused (when given) says so, naming the file, its size
// and the limit.
QImage ReadImageFile(const QString& path, QSize limit = QSize(), QString* refused = nullptr);
