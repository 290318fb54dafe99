// The function picker's face: a column of rows in one look, for either level.
#pragma once

#include "skingen/palette.h"

#include <QImage>

namespace skingen {

QImage RenderPicker(int width, int rowHeight, int rows, Look look, bool groupArrows);

}  // namespace skingen
