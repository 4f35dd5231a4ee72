#pragma once

class QWidget;

// Within platform/windows: what each system provides for a window manager
// that floats, places and stacks a window only when asked through its own
// interface, whatever the window itself asks (a tiling one). Placement.h
// and Fronting.h ask it where there is one.
namespace platform {

// Asks the window manager to float `window` on every workspace with its
// frame's top-right corner `inset` pixels in from the top-right corner of
// the usable area of the output it is on; sent as soon as the window
// manager manages the window. False, and nothing asked, where the session's
// window manager takes no such request.
bool askFloatAtTopRight(QWidget &window, int inset);

// Asks it to bring `window` in front of the other floating windows without
// keeping the keyboard focus from the window that has it. False, and
// nothing asked, where the window manager takes no such request.
bool askFront(QWidget &window);

} // namespace platform
