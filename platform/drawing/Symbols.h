#pragma once

#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"

#include <QColor>
#include <QPixmap>

class QLabel;

namespace platform {

// The "document with a downward arrow" symbol, drawn as vectors at
// `pointSize` (the symbol's nominal size, like a font size) with strokes of
// `weight`, in `tint`, at `devicePixelRatio`.
QPixmap arrowDownDocSymbol(qreal pointSize, FontWeight weight, const QColor &tint, qreal devicePixelRatio);

// Shows the symbol in `label`, tinted with the named colour, and keeps it
// so: drawn again when the application palette changes, and whenever the
// label is painted at another pixel ratio than the picture's.
void showArrowDownDocSymbol(QLabel &label, qreal pointSize, FontWeight weight, SystemColor tint);

} // namespace platform
