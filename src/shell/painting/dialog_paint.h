// Painting shared by the picker levels and the warning: images decoded from
// the skins folder, plain stand-ins when one is missing, and the execution
// of the core's copy and text operations.
#pragma once

#include "core/window/picker.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

// The level's face and looks; a null image was missing or unreadable.
struct DialogImages {
    QImage normal, over, down;
};

// Colours that stand in for missing images: the rows stay readable and the
// hovered row still shows.
inline const QColor kPlainFace(30, 33, 37);
inline const QColor kPlainOver(30, 72, 88);
inline const QColor kPlainDown(0, 110, 140);

// The decoded image, or a null image when the file is missing or unreadable,
// or over kMaxSkinImageSide a side (then not decoded, said on standard error).
QImage LoadSkinImage(const QString& path);

// The pixel size of the mask file (when within kMaxSkinImageSide a side);
// failing that, of face; failing that, fallback.
QSize MaskSizeOr(const QString& maskPath, const QImage& face, QSize fallback);

// The skin font and its metrics, built once by the dialog that paints with
// them (the application's font settings of that moment).
class SkinText {
public:
    SkinText();
    const QFont& Font() const { return m_font; }
    // Text sizes in the skin font.
    TextSize Measure(const std::string& utf8) const;
    TextMeasure Measurer() const;
    int Ascent() const { return m_metrics.ascent(); }

private:
    QFont m_font;
    QFontMetrics m_metrics;
};

// Draws a plan onto canvas: copies from over or down (a missing one fills the
// block with its plain colour), then the texts in the skin font.
void ExecuteDialogPlan(QImage& canvas, const PickerPaintPlan& plan, const DialogImages& images, const SkinText& text);

// A canvas of size holding the face (or the plain face where it is missing).
QImage FaceCanvas(const QImage& face, QSize size);
