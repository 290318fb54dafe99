// Reads the PANELS lines of a skin INI file, which place what has no entry of its own.
#include "skingen/layout.h"

namespace skingen {

QRect ToQRect(const SkinRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

std::vector<Item> Panels(const Ports& ports, const std::string& file)
{
    std::vector<Item> items;
    for (int key = 0; key < 64; ++key) {
        auto fields = ReadSkinFields(ports, file, "PANELS", key);
        if (!fields || (*fields)[0].empty()) {
            break;
        }
        items.push_back(Item{ToQRect(SkinRectFromFields(*fields)), QString::fromStdString((*fields)[5]),
            QString::fromStdString((*fields)[6]), QString::fromStdString((*fields)[0])});
    }
    return items;
}

const Item* FindPanel(const std::vector<Item>& panels, const QString& kind)
{
    for (const Item& p : panels) {
        if (p.kind == kind) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace skingen
