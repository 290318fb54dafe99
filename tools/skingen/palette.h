// The skin's colours, the three looks of an entry and the font its texts are painted in.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>

namespace skingen {

inline const QColor kTeal(0, 120, 153);
inline const QColor kTealBright(0, 172, 214);
inline const QColor kTealDeep(0, 84, 108);
inline const QColor kOutside(14, 16, 18);
inline const QColor kGround1(36, 40, 45);
inline const QColor kGround2(22, 24, 27);
inline const QColor kPanel(38, 42, 48);
inline const QColor kPanelBorder(56, 62, 70);
inline const QColor kField(23, 26, 30);
inline const QColor kFieldBorder(60, 67, 76);
inline const QColor kText(220, 226, 232);
inline const QColor kTextDim(140, 150, 160);
// Lighting colours of the four DPI levels, as the colour page previews them.
inline const QColor kLevelColour[4]
    = {QColor(40, 110, 240), QColor(255, 105, 180), QColor(232, 36, 44), QColor(150, 64, 210)};

enum class Look {
    Normal,
    Over,
    Down
};

QFont UiFont(double points, bool bold = false);

QRectF Inset(const QRect& r, double d);

}  // namespace skingen
