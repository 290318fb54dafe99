// The font the skin's texts are painted in and the inset of an entry's body.
#include "skingen/palette.h"

namespace skingen {

QFont UiFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({"SimSun", "NSimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QRectF Inset(const QRect& r, double d)
{
    return QRectF(r).adjusted(d, d, -d, -d);
}

}  // namespace skingen
