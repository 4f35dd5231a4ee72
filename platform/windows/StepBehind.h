#pragma once

class QWindow;

// Within platform/windows: what each system provides for stepAside()
// (Fronting.h) beyond Qt's own lower().
namespace platform {

// Asks the window manager to put the shown `window` behind the other
// windows of its layer even when another application is the one the user
// works in. Does nothing where the window manager offers no such request.
void stepBehindOthers(QWindow &window);

} // namespace platform
