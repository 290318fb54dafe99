// PNG pictures of the pages, the pickers and the warning dialog with their labels drawn as the program draws them.
#pragma once

#include "core/window/skin_files.h"
#include "skingen/layout.h"
#include "skingen/pages.h"

#include <QImage>
#include <QSize>

namespace skingen {

QImage Preview(
    const Skin& s, Page page, const QImage& normal, const QImage& over, const QImage& down, const QImage& slider);
// The function names come from the skin's tables as the program reads them.
QImage PickerPreview(const SkinLayout& layout, int menuW, int menuRow, int subW, int subRow);
QImage WarningPreview(const Skin& s, QSize warnSize);

}  // namespace skingen
