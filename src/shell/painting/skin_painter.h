// Executes the core's paint plan with Qt: decoded skin images are kept and
// decoded again only when their file changes on disk, and each page is
// composed on an off-screen image that is kept, so that a repaint copies from
// memory and a change recomposes only the area it touches.
#pragma once

#include "core/window/paint_plan.h"
#include "core/window/pointer.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QString>

#include <map>

struct Program;

// Decoded images by path. A lookup compares the file's size and modification
// time with the decoded copy's, so a replaced image shows at the next repaint
// while an unchanged one is never decoded twice.
class ImageCache {
public:
    // Null when the file is missing or cannot be decoded, or is larger than
    // the limit (said once on standard error, naming the file).
    const QImage* Get(const QString& path);
    void SetLimit(QSize limit) { m_limit = limit; }
    int Decodes() const { return m_decodes; }
    // Grows whenever an image a lookup returns differs from the one an
    // earlier lookup returned (decoded anew, gone, or there at last).
    quint64 Generation() const { return m_generation; }
    void Clear()
    {
        m_images.clear();
        ++m_generation;
    }

private:
    struct Entry {
        qint64 size = -1;
        QDateTime modified;
        QImage image;
        bool ok = false;
        bool seen = false;
    };
    QHash<QString, Entry> m_images;
    QSize m_limit;
    int m_decodes = 0;
    quint64 m_generation = 0;
};

// Where two images of one size differ, in tiles of tile × tile pixels (the
// whole image when the sizes or formats differ). A page switch flushes only
// this: the frame around the pages stays as it is on the screen.
QRegion DifferingArea(const QImage& before, const QImage& after, int tile = 32);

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

    // Brings the kept image of the state's page up to what state shows and
    // returns the area that changed: the whole image when it was composed
    // anew (first use, another size, a skin image replaced on disk), else
    // what the new plan draws differently from the last one of that page.
    QRegion Update(const SkinLayout& skin, const PaintState& state, QSize size);
    // The kept image of a page as the last Update left it (null before).
    const QImage* Composed(int page) const;
    // How many times a page was composed whole; the rest were partial.
    int WholeCompositions() const { return m_wholeCompositions; }
    // Drops the decoded images and the kept pages, for a window that shows
    // nothing now: the next Update reads the images again and composes anew.
    void Release();
    ImageCache& Cache() { return m_cache; }

private:
    struct Page {
        PaintPlan plan;
        QImage image;
        quint64 imagesGeneration = 0;
        // What the plan was made from: the same state of the same skin
        // makes the same plan, so a repaint that changed nothing skips it.
        PaintState state;
        const SkinLayout* skin = nullptr;
    };
    PaintPlan Plan(const SkinLayout& skin, const PaintState& state) const;
    // Draws the plan onto canvas; with clip, only inside it.
    void Compose(QImage& canvas, const PaintPlan& plan, const QRegion* clip);
    // Looks up every image the plan draws from, so that a replaced file is
    // decoded now and shows in the cache's generation.
    quint64 ImagesGeneration(const PaintPlan& plan);
    // The area where two plans of one page draw differently.
    QRegion Changes(const PaintPlan& before, const PaintPlan& after) const;

    QString m_skinDir;
    ImageCache m_cache;
    QFont m_font = SkinFont();
    std::map<int, Page> m_pages;
    int m_wholeCompositions = 0;
};
