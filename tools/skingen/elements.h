// The drawing elements an entry is painted from: buttons, tabs, labels, LEDs, sliders, texts and swatches.
#pragma once

#include "skingen/palette.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QString>

#include <vector>

namespace skingen {

void Glow(QPainter& p, const QRectF& body, double radius, const QColor& colour, int spread);
void Body(
    QPainter& p, const QRectF& body, double radius, const QColor& top, const QColor& bottom, const QColor& border);
void Button(QPainter& p, const QRect& r, Look look, bool primary = false);
void Tab(QPainter& p, const QRect& r, Look look);
void FieldLabel(QPainter& p, const QRect& r, Look look);
void Led(QPainter& p, const QRect& r, const QColor& lit, bool on, double strength = 1.0);
void SliderPos(QPainter& p, const QRect& r, Look look);
void SliderKnob(QPainter& p, const QRect& r);
void PaintedText(QPainter& p, const QRect& r, const QString& text, const QColor& colour, double points,
    int flags = Qt::AlignCenter, bool bold = false);
// A text painted into an image, with the box it must fit in, its colour
// and the luminance of what lies behind it.
struct PaintedRecord {
    QRect box;
    double points;
    bool bold;
    int flags;
    QString text;
    QRgb rgb = 0;
    // WCAG relative luminance of the image in the box before the text went
    // on: its brightest tenth behind a light text, its darkest behind a dark
    // one.
    double ground = 0;
    bool operator==(const PaintedRecord&) const = default;
};
// WCAG's relative luminance of an sRGB colour.
double RelativeLuminance(QRgb c);
// Every PaintedText call from now on is noted in *sink once (nullptr stops).
void RecordPaintedTexts(std::vector<PaintedRecord>* sink);
void Radio(QPainter& p, const QRect& r, const QString& text, Look look);
void RowName(QPainter& p, const QRect& r, const QString& text, int level, Look look);
void InsetField(QPainter& p, const QRect& r);
void Hint(QPainter& p, const QRect& r, Look look);
void HeadingBar(QPainter& p, const QRect& r);
void Swatch(QPainter& p, const QRect& r, const QColor& colour, bool lit);

}  // namespace skingen
