#pragma once

#include <QPixmap>
#include <QSize>

// The size of the drag ghost, in points.
inline constexpr QSize DragGhostSize(150, 120);

// What a drag of image files looks like under the pointer: three image cards
// (teal, pink, orange, stepped down and to the right), a red badge counting
// "3" at their upper right and the arrow pointer at the upper left. Drawn at
// `devicePixelRatio`, on a transparent background.
QPixmap dragGhost(qreal devicePixelRatio);

class QPainter;
// Paints the drag ghost, in points, onto `painter`.
void paintDragGhost(QPainter &painter);
