// The warning dialog's face in one look.
#pragma once

#include "skingen/layout.h"
#include "skingen/palette.h"

#include <QImage>
#include <QSize>

namespace skingen {

QImage RenderWarning(const Skin& s, QSize size, Look look);

}  // namespace skingen
