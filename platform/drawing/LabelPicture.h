#pragma once

#include <QPixmap>

#include <functional>

class QLabel;

namespace platform {

// Shows in `label` the picture `draw` makes for the label's pixel ratio,
// and keeps it so: drawn again when the palette changes, and whenever the
// label is painted at another pixel ratio than the one it was drawn for.
void keepLabelPicture(QLabel &label, std::function<QPixmap(qreal devicePixelRatio)> draw);

} // namespace platform
