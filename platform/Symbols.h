#pragma once

#include "platform/Fonts.h"

#include <QColor>
#include <QPixmap>

namespace platform {

// The "document with a downward arrow" symbol, drawn as vectors at
// `pointSize` (the symbol's nominal size, like a font size) with strokes of
// `weight`, in `tint`, at `devicePixelRatio`.
QPixmap arrowDownDocSymbol(qreal pointSize, FontWeight weight, const QColor &tint, qreal devicePixelRatio);

} // namespace platform
