// The skin's entries and panels as read from its INI files, in Qt's terms.
#pragma once

#include "core/window/skin_files.h"
#include "skingen/labels.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace skingen {

struct Item {
    QRect rect;
    QString text;
    QString extra;  // field 6
    QString kind;   // field 0 of a "PANELS" line
};

// Every entry of a page and the PANELS lines of each INI file; size is the
// main window's; texts are those painted that no INI file holds.
struct Skin {
    std::vector<Item> main, color, advanced, warning;
    std::vector<Item> mainPanels, colorPanels, advancedPanels, warningPanels;
    QSize size;
    PaintedTexts texts;
    std::vector<QString> functionNames;  // entry k - 1: function code k
};

QRect ToQRect(const SkinRect& r);

template <size_t N>
std::vector<Item> Entries(const std::array<SkinRect, N>& rects, const std::array<std::string, N>& labels)
{
    std::vector<Item> items;
    for (size_t i = 0; i < N; ++i) {
        items.push_back(Item{ToQRect(rects[i]), QString::fromStdString(labels[i]), {}, {}});
    }
    return items;
}

std::vector<Item> Panels(const Ports& ports, const std::string& file);

const Item* FindPanel(const std::vector<Item>& panels, const QString& kind);

}  // namespace skingen
