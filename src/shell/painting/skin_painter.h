// Executes the core's paint plan with Qt: decoded skin images are kept and
// decoded again only when their file changes on disk, the page is composed on
// an off-screen image and shown in one copy.
#pragma once

#include "core/skin/paint_plan.h"
#include "core/skin/pointer.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

struct Program;

// Decoded images by path. A lookup compares the file's size and modification
// time with the decoded copy's, so a replaced image shows at the next repaint
// while an unchanged one is never decoded twice.
class ImageCache {
public:
    // Null when the file is missing or cannot be decoded.
    const QImage* Get(const QString& path);
    int Decodes() const { return m_decodes; }
    void Clear() { m_images.clear(); }

private:
    struct Entry {
        qint64 size = -1;
        QDateTime modified;
        QImage image;
        bool ok = false;
    };
    QHash<QString, Entry> m_images;
    int m_decodes = 0;
};

// The 10-point "宋体" of the skin, or the first installed CJK font.
QFont SkinFont();

// The state a repaint reads, copied from the window's pointer state and the
// program's variables.
PaintState CapturePaintState(const Program& program, const PointerState& pointer);

class SkinPainter {
public:
    explicit SkinPainter(QString skinDir) : m_skinDir(std::move(skinDir)) { }

    // Composes the current page of skin onto an image of the given size. A
    // missing page image leaves a black page with its texts, so the window
    // stays usable.
    QImage Render(const SkinLayout& skin, const PaintState& state, QSize size);
    ImageCache& Cache() { return m_cache; }

private:
    QString m_skinDir;
    ImageCache m_cache;
    QFont m_font = SkinFont();
};
