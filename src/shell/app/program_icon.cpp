#include "shell/app/program_icon.h"

#include <QImageReader>
#include <QPixmap>

QIcon ProgramIcon()
{
    // Named as PNG and with no guessing, the reader takes Qt's own PNG
    // decoder; a plain QIcon(path) loads every image format plugin (SVG
    // included) first, which was a noticeable part of the start-up.
    QImageReader reader(QStringLiteral(":/kvo/icon.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}
