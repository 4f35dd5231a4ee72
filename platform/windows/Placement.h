#pragma once

#include <QRect>

class QWidget;

namespace platform {

// Where a window stands on screen. Sizes are left alone: a window takes
// the size of its fixed-size layout.

// The available area (the screen less panels and docks) of the screen
// placeAtTopRight places on; empty when there is no screen at all.
QRect placementArea();

// How much taller the window's frame is than the window: as the window
// manager has drawn it; before that, as it says it will draw it when asked
// ahead (once per window), or, where nothing can tell, an estimate on the
// generous side, so that a window fitted with it fits from its first frame.
int frameHeight(QWidget &window);

// Centres the window's frame on the available area of the screen it is on
// (the primary one at first); placed once more as soon as the window
// manager has drawn the frame, as placeAtTopRight() does.
void centerOnScreen(QWidget &window);

// Moves the window so that the top-right corner of its frame sits `inset`
// points left of and below the top-right corner of the available area
// (the screen less panels and docks) of the primary screen, or of the first
// screen when there is no primary one. The size is left alone. A window
// whose frame the window manager has not drawn yet is placed once more as
// soon as the frame is known, so the frame, not the content, ends up there.
// Does nothing when there is no screen at all.
void placeAtTopRight(QWidget &window, int inset);

} // namespace platform
