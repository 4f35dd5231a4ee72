#pragma once

class QPainter;
class QRectF;

namespace platform {

// The desktop's arrow mouse pointer, drawn as vectors: a black arrow with a
// white outline and a soft shadow, tip at the upper left. `box` plays the
// part of the pointer's 24 × 32 image: the arrow keeps its place and
// proportions inside it whatever the box's size.
void drawArrowPointer(QPainter &painter, const QRectF &box);

} // namespace platform
